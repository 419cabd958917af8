#include "shell/network_util.h"

#include <optional>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "platform/core/dispatch.h"

namespace shell {
namespace {

using Reply = NetworkUtil::Reply;

const std::string kTransportError = "Connect Error! Connection Process Error:";
const std::string kParseError = "Connect Error! Parse Error!";

std::optional<QByteArray> serialize(const std::map<std::string, std::string>& payload) {
  try {
    return QByteArray::fromStdString(nlohmann::json(payload).dump());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // not UTF-8: sent without a body
  }
}

QNetworkRequest makeRequest(const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(NetworkUtil::kTimeoutMs);
  request.setRawHeader("X-Requested-With", "XMLHttpRequest");
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // Qt asks for gzip itself and inflates the reply; naming the header here
  // would turn that off.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  request.setSslConfiguration(tls);
  return request;
}

Reply interpret(int status, const QByteArray& body) {
  if (status != 200) return NetworkUtil::failure("Connect Error! ErrorCode:" + std::to_string(status) + "!");
  Reply parsed = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  // Anything but an object is no answer to a subscription.
  if (parsed.is_discarded() || !parsed.is_object()) return NetworkUtil::failure(kParseError);
  return parsed;
}

// Runs on a global-queue thread, inside an event loop of its own.
Reply perform(const std::string& address, const std::optional<QByteArray>& body) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
    return NetworkUtil::failure(kTransportError + "only https endpoints are used");

  QNetworkAccessManager session;
  QEventLoop loop;
  QNetworkReply* reply = session.post(makeRequest(url), body.value_or(QByteArray()));
  QByteArray data;
  std::string refusal;
  QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& next) {
    if (next.scheme() == QLatin1String("https")) {
      emit reply->redirectAllowed();
      return;
    }
    refusal = "a redirect to " + next.scheme().toStdString() + " was refused";
    reply->abort();
  });
  auto drain = [&] {
    if (!refusal.empty()) return;
    data += reply->read(static_cast<qint64>(NetworkUtil::kMaxReplyBytes) + 1 - data.size());
    if (data.size() > static_cast<qsizetype>(NetworkUtil::kMaxReplyBytes)) {
      refusal = "the reply is larger than " + std::to_string(NetworkUtil::kMaxReplyBytes) + " bytes";
      reply->abort();
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  drain();

  Reply result;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!refusal.empty()) {
    result = NetworkUtil::failure(kTransportError + refusal);
  } else if (status.isValid()) {
    result = interpret(status.toInt(), data);
  } else if (reply->error() != QNetworkReply::NoError) {
    result = NetworkUtil::failure(kTransportError + reply->errorString().toStdString());
  } else {
    result = NetworkUtil::failure(kTransportError + "no reply");
  }
  delete reply;
  return result;
}

}  // namespace

void NetworkUtil::ConnectionJSRequest(const std::string& url, const std::map<std::string, std::string>& jsonString,
                                      Callback callback) {
  platform::dispatch::globalQueue()->async(
      [url, body = serialize(jsonString), callback = std::move(callback)] {
        Reply reply = perform(url, body);
        if (callback) callback(reply);
      });
}

}  // namespace shell
