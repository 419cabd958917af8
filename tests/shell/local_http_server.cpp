/*
 * Implements a loopback HTTP server for tests, plain or TLS, and makes the self-signed certificate
 * that TLS needs. The certificate is built with OpenSSL and handed to Qt's types as PEM text. For
 * a connection, accept() collects bytes until parse() finds a whole request, which is then
 * recorded, passed to the responder and answered before the socket closes. Qt signals drive these
 * steps, so nothing happens unless the owning thread's event loop runs.
 */
#include "local_http_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace shelltest {
namespace {

// Wraps an OpenSSL free function as a stateless deleter, so handles are released even when check()
// throws halfway through.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("making the test certificate: ") + what);
}

void addExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  // The context is an uninitialised local, and this clears its configuration pointer before the
  // extension parser can read it.
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject because it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // X509_add_ext() stores a copy, so this object is still ours to free.
  Extension ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
  check(ext && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

QByteArray pem(const std::function<int(BIO*)>& write) {
  Bio bio(BIO_new(BIO_s_mem()));
  check(bio && write(bio.get()) == 1, "PEM");
  char* data = nullptr;
  // The pointer leads into the BIO's own memory; the QByteArray copies the bytes before the BIO is
  // freed.
  long size = BIO_get_mem_data(bio.get(), &data);
  return QByteArray(data, static_cast<qsizetype>(size));
}

// Parses one request once it is complete; nothing while it is not.
std::optional<ReceivedRequest> parse(const QByteArray& buffer) {
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return std::nullopt;
  ReceivedRequest request;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  // Splitting at "\n" leaves a "\r" behind, which trimmed() removes. value() returns an empty item
  // for a missing index, so a short request line gives empty fields.
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.path = first.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Lines without a name before the colon are skipped, and a repeated header keeps its last
    // value.
    if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
  }
  const qsizetype length = request.headers.contains("content-length") ? request.headers["content-length"].toLongLong() : 0;
  // The 4 is the blank-line marker itself. With headers ending at 40 and a length of 10, the
  // buffer needs 54 bytes; until then the caller keeps collecting.
  if (buffer.size() < end + 4 + length) return std::nullopt;
  request.body = buffer.mid(end + 4, length);
  return request;
}

}  // namespace

TestCertificate makeTestCertificate(const std::string& altNames) {
  PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  check(key != nullptr, "key");
  Cert cert(X509_new());
  // The version field counts from zero, so 2 means version 3, which extensions require.
  check(cert && X509_set_version(cert.get(), 2) == 1, "certificate");
  // Each certificate its own name and serial, so trust stores tell them apart.
  static std::atomic<long> made{0};
  const long serial = ++made;
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  check(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
  // This points into the certificate, so the entry added below changes its subject directly. It
  // must be filled in before it is copied as the issuer.
  X509_NAME* name = X509_get_subject_name(cert.get());
  const std::string commonName = "Sweepora test " + std::to_string(serial);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                             -1, 0);
  check(X509_set_issuer_name(cert.get(), name) == 1, "issuer");
  // CA:TRUE together with keyCertSign lets the certificate act as its own authority.
  addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
  addExtension(cert.get(), NID_subject_alt_name, altNames);
  // Signing comes last because the signature covers the fields and extensions set above. Success
  // returns the signature's size, hence the test for more than zero.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  TestCertificate out;
  out.certificate = QSslCertificate(pem([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); }), QSsl::Pem);
  out.key = QSslKey(pem([&](BIO* b) {
                      return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                    }),
                    QSsl::Ec, QSsl::Pem);
  check(!out.certificate.isNull() && !out.key.isNull(), "Qt's reading of it");
  return out;
}

QByteArray httpResponse(int status, const QByteArray& body, const QByteArray& extraHeaders) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Test\r\n";
  out += "Content-Type: application/json\r\nConnection: close\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  // Inserted as given, so a caller's header lines must each end with "\r\n"; the next line adds
  // the blank line that ends the headers.
  out += extraHeaders;
  out += "\r\n" + body;
  return out;
}

LocalHttpServer::LocalHttpServer(std::optional<TestCertificate> tls, Responder respond)
    : respond_(std::move(respond)) {
  if (tls) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(tls->certificate);
    config.setPrivateKey(tls->key);
    // On the server side this means clients are not asked for a certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    server_ = std::move(server);
  } else {
    server_ = std::make_unique<QTcpServer>();
  }
  // The signal fires once a connection is in the pending queue, which for QSslServer is after the
  // TLS handshake. Connections whose handshake fails are therefore not counted.
  QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] { accept(); });
  // Port 0 lets the system pick a free port, which port() then reports.
  check(server_->listen(QHostAddress::LocalHost, 0), "listening");
}

// Defined here because the header only forward-declares QTcpServer, and unique_ptr needs the
// complete type to delete it.
LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const { return server_->serverPort(); }

void LocalHttpServer::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    ++connections_;
    // A request may arrive in several pieces, so the buffer has to outlive this call; the lambda's
    // copy of the pointer keeps it alive.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      auto request = parse(*buffer);
      if (!request) return;
      // Emptied before answering, so bytes that arrive later cannot make the same request count
      // twice.
      buffer->clear();
      requests_.push_back(*request);
      socket->write(respond_(*request));
      // Closes only after the queued response has been written out.
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

}  // namespace shelltest
