#pragma once
// A small HTTP server on loopback for the shell's network tests: plain, or
// TLS with a self-signed certificate made for the test. It answers each
// request with whatever the test's responder returns and records what it
// received. It runs on the test's thread, so the test keeps the Qt event
// loop turning while a request is under way.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

class QTcpServer;

namespace shelltest {

// A self-signed certificate (also its own authority) with its key.
struct TestCertificate {
  QSslCertificate certificate;
  QSslKey key;
};

// For the given subject alternative names ("DNS:localhost",
// "IP:127.0.0.1"), valid from a minute ago for a day.
TestCertificate makeTestCertificate(const std::string& altNames);

struct ReceivedRequest {
  QByteArray method;
  QByteArray path;
  std::map<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

// A whole HTTP/1.1 response that closes the connection.
QByteArray httpResponse(int status, const QByteArray& body, const QByteArray& extraHeaders = {});

class LocalHttpServer {
 public:
  using Responder = std::function<QByteArray(const ReceivedRequest&)>;

  // TLS when `tls` is given.
  LocalHttpServer(std::optional<TestCertificate> tls, Responder respond);
  ~LocalHttpServer();

  quint16 port() const;
  const std::vector<ReceivedRequest>& requests() const { return requests_; }
  int connections() const { return connections_; }

 private:
  void accept();

  std::unique_ptr<QTcpServer> server_;
  Responder respond_;
  std::vector<ReceivedRequest> requests_;
  int connections_ = 0;
};

}  // namespace shelltest
