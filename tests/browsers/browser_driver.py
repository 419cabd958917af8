#!/usr/bin/env python3
"""Drives a real Chromium or Firefox ESR, headless and off the network, on the
profile below HOME, through the browser's own remote protocol: Chromium's
DevTools over a pipe, Firefox's Marionette on 127.0.0.1.

  browser_driver.py chromium make|reopen|crash SITE
  browser_driver.py firefox firstrun SITE
  browser_driver.py firefox make|reopen SITE PROFILE

firstrun: (Firefox) starts Firefox for the first time on HOME, with no profile
        named, so that it makes its profiles as it does for a new user; it
        loads one page of SITE and quits by itself.
make:   starts the browser on a new profile (Firefox: the one its first run
        made), visits the pages of SITE (a folder
        of local pages), downloads SITE/file.bin into HOME/Downloads (Chromium:
        a click on the link of download.html; Firefox: its download manager),
        sets a cookie and (Firefox) adds a keyword on secret.html and a
        bookmark on marked.html through its own modules, then quits the browser
        cleanly. Chromium has no headless way to make a search term or a
        bookmark: the test adds its search term itself.
reopen: starts the browser again on that profile, visits one page, gives the
        browser time to restore what it keeps, and quits cleanly.
crash:  (Chromium) makes a new profile with a first run that visits the pages
        of SITE and quits cleanly, then starts the browser again, visits them
        until it writes its history out, and kills it with SIGKILL in the
        middle of that write, leaving the hot journal a crash leaves.

Firefox is never told which profile to use: it takes the one it would take
for the user. PROFILE is the folder the caller expects it to take; the
driver's settings go there, so Marionette answers only when Firefox runs on it.

Prints one line of JSON with what it learned.
Any failure, the browser's own message included, ends it with status 1.
"""
import json
import os
import signal
import socket
import subprocess
import sys
import time

HOME = os.environ["HOME"]
DOWNLOADS = os.path.join(HOME, "Downloads")
DEADLINE = 60  # seconds a single step may take


def fail(message, proc=None):
    if proc is not None:
        try:
            proc.kill()
        except OSError:
            pass
        err = proc.stderr.read().decode(errors="replace") if proc.stderr else ""
        message += "\n--- browser output ---\n" + err[-4000:]
    print(message, file=sys.stderr)
    sys.exit(1)


def wait_for(predicate, what, proc):
    end = time.time() + DEADLINE
    while time.time() < end:
        if predicate():
            return
        if proc.poll() is not None:
            fail("browser ended while waiting for " + what, proc)
        time.sleep(0.2)
    fail("timed out waiting for " + what, proc)


def wait_exit(proc):
    try:
        proc.wait(DEADLINE)
    except subprocess.TimeoutExpired:
        fail("browser did not quit", proc)
    if proc.returncode != 0:
        fail("browser quit with status %d" % proc.returncode, proc)


def page(site, name):
    return "file://" + os.path.join(site, name)


# ---- Chromium: DevTools protocol over --remote-debugging-pipe (fds 3 and 4)

class DevTools:
    def __init__(self, args):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def child():
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, preexec_fn=child, close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        try:
            os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        except OSError as error:
            fail("DevTools pipe closed (%s) on %s" % (error, method), self.proc)
        while True:
            while b"\0" not in self.buffer:
                data = os.read(self.from_browser, 65536)
                if not data:
                    fail("DevTools pipe closed on " + method, self.proc)
                self.buffer += data
            raw, _, self.buffer = self.buffer.partition(b"\0")
            reply = json.loads(raw)
            if reply.get("id") != self.next_id:
                self.events.append(reply)
                continue
            if "error" in reply:
                fail("%s failed: %s" % (method, reply["error"]), self.proc)
            return reply.get("result", {})


def chromium_args(profile):
    return ["/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-default-browser-check", "--password-store=basic", "--proxy-server=127.0.0.1:9",
            "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"]


def chromium(action, site):
    profile = os.path.join(HOME, ".config", "chromium")
    tools = DevTools(chromium_args(profile))
    version = tools.call("Browser.getVersion")
    target = tools.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = tools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    tools.call("Page.enable", {}, session)

    def visit(name):
        tools.call("Page.navigate", {"url": page(site, name)}, session)
        wait_for(lambda: tools.call("Runtime.evaluate", {"expression": "document.readyState"}, session)
                 ["result"].get("value") == "complete", "page " + name, tools.proc)

    if action == "make":
        os.makedirs(DOWNLOADS, exist_ok=True)
        for name in ("kept.html", "secret.html", "secret.html", "kept.html"):
            visit(name)
        tools.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": DOWNLOADS})
        visit("download.html")
        tools.call("Runtime.evaluate", {"expression": "document.getElementById('get').click()"}, session)
        wait_for(lambda: os.path.exists(os.path.join(DOWNLOADS, "file.bin")), "the download", tools.proc)
        tools.call("Storage.setCookies", {"cookies": [
            {"name": "sid", "value": "token", "domain": "cookie.example", "path": "/",
             "expires": time.time() + 86400}]})
        time.sleep(1)  # the download's last writes
    else:
        visit("kept.html")
        time.sleep(3)  # history and downloads restored from the profile
    tools.call("Browser.close")
    wait_exit(tools.proc)
    return {"product": version.get("product")}


# SQLite sets the header of a rollback journal once the journal is synced,
# before the write reaches the store, and clears the journal when the write is
# done: a browser killed in between leaves a hot journal.
SQLITE_JOURNAL_MAGIC = bytes.fromhex("d9d505f920a163d7")


def writing_history(journal):
    try:
        fd = os.open(journal, os.O_RDONLY | os.O_NONBLOCK)
    except OSError:
        return False
    try:
        return os.pread(fd, len(SQLITE_JOURNAL_MAGIC), 0) == SQLITE_JOURNAL_MAGIC
    finally:
        os.close(fd)


def end_leftovers(profile):
    """Waits for the processes a killed browser leaves (they end when they lose
    it), and kills those that do not."""
    end = time.time() + 10
    while True:
        left = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                    if profile.encode() in cmdline.read():
                        left.append(int(pid))
            except OSError:
                pass
        if not left:
            return
        if time.time() > end:
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
        time.sleep(0.2)


def chromium_crash(site):
    """crash: a first run visits pages and quits cleanly; a second visits
    pages until the browser writes its history out, stops it while it is in
    that write and kills it there with SIGKILL."""
    profile = os.path.join(HOME, ".config", "chromium")
    journal = os.path.join(profile, "Default", "History-journal")
    names = ["kept.html", "secret.html", "marked.html"]

    def start():
        tools = DevTools(chromium_args(profile))
        target = tools.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = tools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        tools.call("Page.enable", {}, session)
        return tools, session

    def visit(tools, session, order):
        for name in order:
            tools.call("Page.navigate", {"url": page(site, name)}, session)
            wait_for(lambda: tools.call("Runtime.evaluate", {"expression": "document.readyState"}, session)
                     ["result"].get("value") == "complete", "page " + name, tools.proc)

    tools, session = start()
    visit(tools, session, names)
    tools.call("Browser.close")
    wait_exit(tools.proc)

    tools, session = start()
    pid = tools.proc.pid
    for attempt in range(8):  # about 16 writes of its history, within the test's time
        visit(tools, session, names[attempt % 3:] + names[:attempt % 3])
        # The browser writes its history out every few seconds: watched closely
        # for one write, no call to the browser meanwhile.
        end = time.time() + 20
        while time.time() < end and tools.proc.poll() is None:
            if not writing_history(journal):
                continue
            os.kill(pid, signal.SIGSTOP)
            if writing_history(journal):
                os.kill(pid, signal.SIGKILL)
                tools.proc.wait()
                end_leftovers(profile)
                return {"killed": attempt + 1}
            os.kill(pid, signal.SIGCONT)
        if tools.proc.poll() is not None:
            fail("browser ended on its own", tools.proc)
    fail("the browser was never caught writing its history", tools.proc)


# ---- Firefox: Marionette on 127.0.0.1

class Marionette:
    def __init__(self, port, proc, profile):
        self.proc = proc
        end = time.time() + DEADLINE
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
                break
            except OSError:
                if proc.poll() is not None or time.time() > end:
                    fail("Marionette did not answer on port %d: Firefox did not run on %s" % (port, profile), proc)
                time.sleep(0.3)
        self.file = self.sock.makefile("rb")
        self.next_id = 0
        self.read()  # the greeting

    def read(self):
        length = b""
        while not length.endswith(b":"):
            byte = self.file.read(1)
            if not byte:
                fail("Marionette closed the connection", self.proc)
            length += byte
        return json.loads(self.file.read(int(length[:-1])))

    def call(self, command, params=None):
        self.next_id += 1
        body = json.dumps([0, self.next_id, command, params or {}]).encode()
        self.sock.sendall(str(len(body)).encode() + b":" + body)
        while True:
            reply = self.read()
            if reply[0] == 1 and reply[1] == self.next_id:
                break
        if reply[2]:
            fail("%s failed: %s" % (command, reply[2]), self.proc)
        return reply[3]


FIREFOX_PREFS = {
    "app.update.auto": False, "app.update.enabled": False, "app.update.checkInstallTime": False,
    "app.normandy.enabled": False, "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore", "browser.startup.page": 0,
    "browser.newtabpage.enabled": False, "browser.search.update": False,
    "browser.safebrowsing.malware.enabled": False, "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False, "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.provider.mozilla.updateURL": "", "browser.safebrowsing.provider.google4.updateURL": "",
    "datareporting.policy.dataSubmissionEnabled": False, "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False, "toolkit.telemetry.unified": False, "toolkit.telemetry.server": "",
    "extensions.update.enabled": False, "extensions.getAddons.cache.enabled": False,
    "network.captive-portal-service.enabled": False, "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True, "network.prefetch-next": False,
    "services.settings.server": "http://127.0.0.1:9/", "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1", "network.proxy.http_port": 9, "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9, "network.proxy.allow_hijacking_localhost": False,
    "browser.download.folderList": 2, "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.start_downloads_in_tmp_dir": False, "browser.download.panel.shown": True,
    "browser.aboutwelcome.enabled": False, "trailhead.firstrun.didSeeAboutWelcome": True,
    "marionette.log.level": "Warn",
}

# Firefox's own modules, from its privileged (chrome) context: a download
# through its download manager, which records it in the history as Firefox's
# download list shows it, a keyword, a bookmark and a cookie.
CHROME_SCRIPT = """
const [fileURL, target, keywordURL, bookmarkURL, resolve] = arguments;
const { PlacesUtils } = ChromeUtils.importESModule("resource://gre/modules/PlacesUtils.sys.mjs");
const { Downloads } = ChromeUtils.importESModule("resource://gre/modules/Downloads.sys.mjs");
(async () => {
  const list = await Downloads.getList(Downloads.PUBLIC);
  const download = await Downloads.createDownload({ source: fileURL, target });
  await list.add(download);
  await download.start();
  await PlacesUtils.keywords.insert({ keyword: "secretkw", url: keywordURL });
  await PlacesUtils.bookmarks.insert({ parentGuid: PlacesUtils.bookmarks.toolbarGuid, url: bookmarkURL,
                                       title: "Marked" });
  // The cookie's expiry is in milliseconds in newer releases, seconds in older ones.
  for (const expiry of [Date.now() + 86400000, Math.floor(Date.now() / 1000) + 86400]) {
    const added = Services.cookies.add("cookie.example", "/", "sid", "token", true, false, false, expiry, {},
                                       Ci.nsICookie.SAMESITE_LAX, Ci.nsICookie.SCHEME_HTTPS, false);
    if (Services.cookies.getCookiesFromHost("cookie.example", {}).length) return;
    if (added && added.result === undefined) break;
  }
  throw new Error("cookie not kept");
})().then(() => resolve("ok"), e => resolve("error: " + e));
"""


FIREFOX = "/usr/bin/firefox-esr"


def firefox_first_run(site):
    shot = os.path.join(os.environ.get("TMPDIR", "/tmp"), "firefox-first-run.png")
    try:
        run = subprocess.run([FIREFOX, "--headless", "--no-remote", "--screenshot", shot, page(site, "kept.html")],
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=2 * DEADLINE)
    except subprocess.TimeoutExpired:
        fail("Firefox's first run did not end")
    if run.returncode != 0:
        fail("Firefox's first run quit with status %d:\n%s" % (run.returncode, run.stderr.decode(errors="replace")))
    return {"first_run": "done"}


def firefox(action, site, profile):
    if action == "firstrun":
        return firefox_first_run(site)
    if not os.path.isfile(os.path.join(profile, "prefs.js")):
        fail("no Firefox profile at " + profile)
    with socket.socket() as probe:  # a free port for Marionette
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    prefs = dict(FIREFOX_PREFS, **{"marionette.port": port, "browser.download.dir": DOWNLOADS})
    with open(os.path.join(profile, "user.js"), "w") as out:
        for key, value in prefs.items():
            out.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
    proc = subprocess.Popen([FIREFOX, "--headless", "--marionette", "--remote-allow-system-access", "--no-remote"],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    client = Marionette(port, proc, profile)
    client.call("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})

    def visit(name):
        client.call("WebDriver:Navigate", {"url": page(site, name)})

    if action == "make":
        os.makedirs(DOWNLOADS, exist_ok=True)
        for name in ("kept.html", "secret.html", "secret.html", "kept.html", "marked.html"):
            visit(name)
        client.call("Marionette:SetContext", {"value": "chrome"})
        result = client.call("WebDriver:ExecuteAsyncScript",
                             {"script": CHROME_SCRIPT,
                              "args": [page(site, "file.bin"), os.path.join(DOWNLOADS, "file.bin"),
                                       page(site, "secret.html"), page(site, "marked.html")]})
        if result.get("value") != "ok":
            fail("the browser's own stores refused: %s" % result, proc)
        time.sleep(2)  # the download's history entry is written asynchronously
    else:
        visit("kept.html")
        time.sleep(3)
    try:
        client.call("Marionette:Quit", {"flags": ["eAttemptQuit"]})
    except SystemExit:
        pass  # the connection may close before the answer
    wait_exit(proc)
    return {"profile": profile}


def main():
    args = sys.argv[1:]
    if args[:2] == ["chromium", "crash"] and len(args) == 3:
        result = chromium_crash(os.path.abspath(args[2]))
    elif args[:1] == ["chromium"] and len(args) == 3 and args[1] in ("make", "reopen"):
        result = chromium(args[1], os.path.abspath(args[2]))
    elif args[:2] == ["firefox", "firstrun"] and len(args) == 3:
        result = firefox(args[1], os.path.abspath(args[2]), None)
    elif args[:1] == ["firefox"] and len(args) == 4 and args[1] in ("make", "reopen"):
        result = firefox(args[1], os.path.abspath(args[2]), os.path.abspath(args[3]))
    else:
        fail(__doc__)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
