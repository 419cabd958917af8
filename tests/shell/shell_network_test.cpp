// The newsletter POST against servers on loopback: what is sent, how each
// kind of reply reaches the caller, and what is refused before or during
// the exchange (plain http, an untrusted or misnamed certificate, a
// redirect to http, an oversized reply).
#include <mutex>
#include <thread>

#include <QSslConfiguration>

#include "local_http_server.h"
#include "shell/network_util.h"
#include "shell_fixture.h"

namespace {

using shell::NetworkUtil;
using shelltest::httpResponse;
using shelltest::LocalHttpServer;

class NetworkTest : public shelltest::ShellTest {
 protected:
  NetworkTest() : certificate_(shelltest::makeTestCertificate("IP:127.0.0.1,DNS:localhost")) {
    original_ = QSslConfiguration::defaultConfiguration();
    trust(certificate_);
  }
  ~NetworkTest() override { QSslConfiguration::setDefaultConfiguration(original_); }

  static void trust(const shelltest::TestCertificate& certificate) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(certificate.certificate);
    QSslConfiguration::setDefaultConfiguration(config);
  }

  struct Answer {
    NetworkUtil::Reply reply;
    std::thread::id thread;
  };
  // Posts and waits for the one callback.
  Answer post(const std::string& url, std::map<std::string, std::string> payload = {{"email", "a@b.cd"}}) {
    auto answers = std::make_shared<std::pair<std::mutex, std::vector<Answer>>>();
    NetworkUtil::ConnectionJSRequest(url, payload, [answers](const NetworkUtil::Reply& reply) {
      std::lock_guard lock(answers->first);
      answers->second.push_back({reply, std::this_thread::get_id()});
    });
    auto count = [&] {
      std::lock_guard lock(answers->first);
      return answers->second.size();
    };
    EXPECT_TRUE(waitFor([&] { return count() > 0; }, 30000)) << url;
    std::lock_guard lock(answers->first);
    return answers->second.empty() ? Answer{} : answers->second.front();
  }
  std::string httpsUrl(const LocalHttpServer& server, const char* host = "127.0.0.1") {
    return std::string("https://") + host + ":" + std::to_string(server.port()) + "/subscribe";
  }
  static std::string errorOf(const NetworkUtil::Reply& reply) {
    return reply.is_object() && reply.contains("error") ? reply["error"].get<std::string>() : "";
  }

  shelltest::TestCertificate certificate_;
  QSslConfiguration original_;
};

TEST_F(NetworkTest, PostsTheAddressAsCompactJsonAndHandsBackTheReplyObject) {
  LocalHttpServer server(certificate_, [](const auto&) {
    return httpResponse(200, R"({"success": 1, "list": [1, 2], "note": null})");
  });
  Answer answer = post(httpsUrl(server));

  EXPECT_EQ(answer.reply, NetworkUtil::Reply::parse(R"({"success":1,"list":[1,2],"note":null})"));
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/subscribe");
  EXPECT_EQ(request.body, R"({"email":"a@b.cd"})");
  EXPECT_EQ(request.headers.at("x-requested-with"), "XMLHttpRequest");
  EXPECT_EQ(request.headers.at("content-type"), "application/json");
  EXPECT_NE(request.headers.at("accept-encoding").indexOf("gzip"), -1);
}

TEST_F(NetworkTest, EveryOtherReplyBecomesAFailureText) {
  const std::string tooLarge =
      "Connect Error! Connection Process Error:the reply is larger than " +
      std::to_string(NetworkUtil::kMaxReplyBytes) + " bytes";
  const struct {
    const char* name;
    QByteArray response;
    std::string error;
  } kCases[] = {
      {"201", httpResponse(201, R"({"success":1})"), "Connect Error! ErrorCode:201!"},
      {"204", httpResponse(204, ""), "Connect Error! ErrorCode:204!"},
      {"500", httpResponse(500, R"({"error":"busy"})"), "Connect Error! ErrorCode:500!"},
      {"empty", httpResponse(200, ""), "Connect Error! Parse Error!"},
      {"array", httpResponse(200, "[1,2]"), "Connect Error! Parse Error!"},
      {"string", httpResponse(200, R"("ok")"), "Connect Error! Parse Error!"},
      {"number", httpResponse(200, "1"), "Connect Error! Parse Error!"},
      {"broken", httpResponse(200, R"({"success":)"), "Connect Error! Parse Error!"},
      {"oversized", httpResponse(200, "{\"pad\":\"" + QByteArray(NetworkUtil::kMaxReplyBytes, 'x') + "\"}"), tooLarge},
  };
  for (const auto& c : kCases) {
    LocalHttpServer server(certificate_, [&](const auto&) { return c.response; });
    EXPECT_EQ(errorOf(post(httpsUrl(server)).reply), c.error) << c.name;
  }
}

TEST_F(NetworkTest, RefusesPlainHttpAndARedirectToIt) {
  LocalHttpServer plain(std::nullopt, [](const auto&) { return httpResponse(200, R"({"success":1})"); });
  const std::string plainUrl = "http://127.0.0.1:" + std::to_string(plain.port()) + "/subscribe";

  EXPECT_EQ(errorOf(post(plainUrl).reply), "Connect Error! Connection Process Error:only https endpoints are used");
  EXPECT_EQ(errorOf(post("not a url").reply), "Connect Error! Connection Process Error:only https endpoints are used");

  LocalHttpServer redirecting(certificate_, [&](const auto&) {
    return httpResponse(307, "", "Location: " + QByteArray::fromStdString(plainUrl) + "\r\n");
  });
  EXPECT_EQ(errorOf(post(httpsUrl(redirecting)).reply),
            "Connect Error! Connection Process Error:a redirect to http was refused");
  EXPECT_EQ(plain.connections(), 0);
}

TEST_F(NetworkTest, ChecksTheCertificateAndTheHostName) {
  auto answers = [](const auto&) { return httpResponse(200, R"({"success":1})"); };
  // Trusted, but made for another name.
  auto localhostOnly = shelltest::makeTestCertificate("DNS:localhost");
  trust(localhostOnly);
  LocalHttpServer misnamed(localhostOnly, answers);
  EXPECT_TRUE(errorOf(post(httpsUrl(misnamed)).reply).starts_with("Connect Error! Connection Process Error:"));
  EXPECT_TRUE(misnamed.requests().empty());
  EXPECT_EQ(post(httpsUrl(misnamed, "localhost")).reply, NetworkUtil::Reply::parse(R"({"success":1})"));

  // The right name, but nobody vouches for it.
  auto stranger = shelltest::makeTestCertificate("IP:127.0.0.1");
  LocalHttpServer untrusted(stranger, answers);
  EXPECT_TRUE(errorOf(post(httpsUrl(untrusted)).reply).starts_with("Connect Error! Connection Process Error:"));
  EXPECT_TRUE(untrusted.requests().empty());
}

}  // namespace
