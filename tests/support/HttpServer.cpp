#include "support/HttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <future>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <fstream>
#include <ftw.h>
#include <sys/stat.h>

namespace tavtest {

std::string HttpRequest::header(const std::string& name) const
{
    for (const auto& h : headers) {
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) {
            return h.second;
        }
    }
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// The test CA

namespace {

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

struct CaDirectory {
    TestCa ca;
    ~CaDirectory()
    {
        if (!ca.dir.empty()) {
            nftw(
                ca.dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
        }
    }
};

const char* const kCaConfig =
    "[req]\n"
    "distinguished_name = dn\n"
    "prompt = no\n"
    "x509_extensions = ca\n"
    "[dn]\n"
    "CN = tavtest CA\n"
    "[ca]\n"
    "basicConstraints = critical,CA:TRUE\n"
    "keyUsage = critical,keyCertSign,cRLSign\n"
    "subjectKeyIdentifier = hash\n";

const char* const kLeafConfig =
    "[req]\n"
    "distinguished_name = dn\n"
    "prompt = no\n"
    "[dn]\n"
    "CN = leaf\n"
    "[localhost]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "keyUsage = critical,digitalSignature,keyEncipherment\n"
    "extendedKeyUsage = serverAuth\n"
    "subjectAltName = DNS:localhost,IP:127.0.0.1\n"
    "[wronghost]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "keyUsage = critical,digitalSignature,keyEncipherment\n"
    "extendedKeyUsage = serverAuth\n"
    "subjectAltName = DNS:wrong-host.test\n";

const char* const kScript =
    "set -e\n"
    "cd \"$1\"\n"
    "key='-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes'\n"
    "openssl req -x509 -config ca.cnf $key -keyout ca.key -out ca.pem -days 30 -subj '/CN=tavtest CA'\n"
    "openssl req -x509 -config ca.cnf $key -keyout other-ca.key -out other-ca.pem -days 30 "
    "-subj '/CN=tavtest other CA'\n"
    "openssl req -new -config leaf.cnf $key -keyout server.key -out server.csr -subj '/CN=localhost'\n"
    "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial 2 -days 30 "
    "-extfile leaf.cnf -extensions localhost -out server.pem\n"
    "openssl req -new -config leaf.cnf $key -keyout wrong.key -out wrong.csr -subj '/CN=wrong-host.test'\n"
    "openssl x509 -req -in wrong.csr -CA ca.pem -CAkey ca.key -set_serial 3 -days 30 "
    "-extfile leaf.cnf -extensions wronghost -out wrong.pem\n";

}  // namespace

const TestCa& TestCa::get()
{
    static CaDirectory made = [] {
        CaDirectory d;
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/tavtest-ca-XXXXXX";
        if (!mkdtemp(&templ[0])) {
            throw std::runtime_error("TestCa: mkdtemp failed");
        }
        d.ca.dir = templ;
        writeText(templ + "/ca.cnf", kCaConfig);
        writeText(templ + "/leaf.cnf", kLeafConfig);
        writeText(templ + "/make.sh", kScript);
        const std::string command = "sh '" + templ + "/make.sh' '" + templ + "' >'" + templ + "/make.log' 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::ifstream log(templ + "/make.log");
            std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            throw std::runtime_error("TestCa: openssl failed:\n" + text);
        }
        d.ca.caCert = templ + "/ca.pem";
        d.ca.serverCert = templ + "/server.pem";
        d.ca.serverKey = templ + "/server.key";
        d.ca.wrongHostCert = templ + "/wrong.pem";
        d.ca.wrongHostKey = templ + "/wrong.key";
        d.ca.otherCaCert = templ + "/other-ca.pem";
        return d;
    }();
    return made.ca;
}

// ---------------------------------------------------------------------------------------------
// The server

struct HttpServer::Impl {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;

    static void onRequest(SoupServer*, SoupMessage* msg, const char*, GHashTable*, SoupClientContext* client,
                          gpointer data);
    static void run(HttpServer* owner, Impl* impl, Scheme scheme, Certificate certificate, std::promise<int>* ready);
};

void HttpServer::Impl::onRequest(SoupServer*, SoupMessage* msg, const char*, GHashTable*, SoupClientContext* client,
                                 gpointer data)
{
    auto* owner = static_cast<HttpServer*>(data);
    HttpRequest request;
    request.method = msg->method ? msg->method : "";
    SoupURI* uri = soup_message_get_uri(msg);
    request.path = uri && uri->path ? uri->path : "";
    request.query = uri && uri->query ? uri->query : "";
    soup_message_headers_foreach(
        msg->request_headers,
        [](const char* name, const char* value, gpointer out) {
            static_cast<Headers*>(out)->emplace_back(name, value);
        },
        &request.headers);
    SoupBuffer* body = soup_message_body_flatten(msg->request_body);
    request.body.assign(body->data, body->length);
    soup_buffer_free(body);

    HttpResponse response = owner->handle(request);

    if (response.raw) {
        GIOStream* stream = soup_client_context_steal_connection(client);
        GOutputStream* out = g_io_stream_get_output_stream(stream);
        gsize written = 0;
        g_output_stream_write_all(out, response.raw->data(), response.raw->size(), &written, nullptr, nullptr);
        g_io_stream_close(stream, nullptr, nullptr);
        g_object_unref(stream);
        return;
    }
    soup_message_set_status(msg, static_cast<guint>(response.status));
    for (const auto& h : response.headers) {
        soup_message_headers_append(msg->response_headers, h.first.c_str(), h.second.c_str());
    }
    if (!response.body.empty()) {
        soup_message_body_append(msg->response_body, SOUP_MEMORY_COPY, response.body.data(), response.body.size());
    }
}

void HttpServer::Impl::run(HttpServer* owner, Impl* impl, Scheme scheme, Certificate certificate,
                           std::promise<int>* ready)
{
    g_main_context_push_thread_default(impl->context);
    GError* error = nullptr;
    SoupServer* server = nullptr;
    if (scheme == Https) {
        const TestCa* ca = nullptr;
        try {
            ca = &TestCa::get();
        } catch (...) {
            g_main_context_pop_thread_default(impl->context);
            ready->set_exception(std::current_exception());
            return;
        }
        const std::string& cert = certificate == LocalHost ? ca->serverCert : ca->wrongHostCert;
        const std::string& key = certificate == LocalHost ? ca->serverKey : ca->wrongHostKey;
        GTlsCertificate* tls = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
        if (tls) {
            server = soup_server_new(SOUP_SERVER_SERVER_HEADER, "tavtest", SOUP_SERVER_TLS_CERTIFICATE, tls, nullptr);
            g_object_unref(tls);
        }
    } else {
        server = soup_server_new(SOUP_SERVER_SERVER_HEADER, "tavtest", nullptr);
    }
    int port = 0;
    if (server) {
        soup_server_add_handler(server, nullptr, &Impl::onRequest, owner, nullptr);
        GSocketAddress* address = g_inet_socket_address_new_from_string("127.0.0.1", 0);
        const gboolean listening = soup_server_listen(
            server, address, scheme == Https ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0),
            &error);
        g_object_unref(address);
        if (listening) {
            GSList* uris = soup_server_get_uris(server);
            if (uris) {
                port = static_cast<int>(soup_uri_get_port(static_cast<SoupURI*>(uris->data)));
            }
            g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));
        }
    }
    if (port == 0) {
        const std::string message = std::string("HttpServer: can't listen: ") + (error ? error->message : "no port");
        if (error) {
            g_error_free(error);
        }
        if (server) {
            g_object_unref(server);
        }
        g_main_context_pop_thread_default(impl->context);
        ready->set_exception(std::make_exception_ptr(std::runtime_error(message)));
        return;
    }
    ready->set_value(port);

    g_main_loop_run(impl->loop);

    soup_server_disconnect(server);
    g_object_unref(server);
    while (g_main_context_iteration(impl->context, FALSE)) {}
    g_main_context_pop_thread_default(impl->context);
}

HttpServer::HttpServer(HttpHandler handler, Scheme scheme, Certificate certificate)
    : _scheme(scheme), _handler(std::move(handler)), _impl(new Impl)
{
    _impl->context = g_main_context_new();
    _impl->loop = g_main_loop_new(_impl->context, FALSE);
    std::promise<int> ready;
    std::future<int> port = ready.get_future();
    _impl->thread = std::thread(&Impl::run, this, _impl.get(), scheme, certificate, &ready);
    try {
        _port = port.get();
    } catch (...) {
        _impl->thread.join();
        g_main_loop_unref(_impl->loop);
        g_main_context_unref(_impl->context);
        throw;
    }
}

HttpServer::~HttpServer()
{
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        _impl->loop, nullptr);
    g_source_attach(quit, _impl->context);
    g_source_unref(quit);
    _impl->thread.join();
    g_main_loop_unref(_impl->loop);
    g_main_context_unref(_impl->context);
}

std::string HttpServer::hostPort() const
{
    return "127.0.0.1:" + std::to_string(_port);
}

std::string HttpServer::url(const std::string& target) const
{
    return std::string(_scheme == Https ? "https://" : "http://") + hostPort() + target;
}

HttpResponse HttpServer::handle(const HttpRequest& request)
{
    HttpHandler handler;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(request);
        handler = _handler;
    }
    if (!handler) {
        return HttpResponse{204, {}, "", std::nullopt};
    }
    try {
        return handler(request);
    } catch (const std::exception& e) {
        return HttpResponse{500, {}, std::string("handler threw: ") + e.what(), std::nullopt};
    }
}

void HttpServer::setHandler(HttpHandler handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _handler = std::move(handler);
}

std::vector<HttpRequest> HttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

size_t HttpServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests.size();
}

void HttpServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _requests.clear();
}

namespace {

// A TCP socket bound to a free port of 127.0.0.1; its port goes to `port`. Throws with `who` in the
// message when no such socket can be made.
int boundLoopbackSocket(const char* who, int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        throw std::runtime_error(std::string(who) + ": socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string(who) + ": bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

int closedPort()
{
    int port = 0;
    ::close(boundLoopbackSocket("closedPort", port));
    return port;
}

StalledServer::StalledServer()
{
    _listener = boundLoopbackSocket("StalledServer", _port);
    if (::listen(_listener, 16) != 0 || ::pipe(_wake) != 0) {
        ::close(_listener);
        throw std::runtime_error("StalledServer: can't listen");
    }
    _thread = std::thread(&StalledServer::run, this);
}

StalledServer::~StalledServer()
{
    release();
}

void StalledServer::run()
{
    for (;;) {
        pollfd fds[2] = {{_listener, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            continue;  // interrupted
        }
        if (fds[1].revents) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept(_listener, nullptr, nullptr);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(_mutex);
                _held.push_back(fd);
                ++_accepted;
            }
        }
    }
}

void StalledServer::release()
{
    if (!_thread.joinable()) {
        return;
    }
    const char stop = 's';
    while (::write(_wake[1], &stop, 1) < 0 && errno == EINTR) {}
    _thread.join();
    ::close(_listener);
    ::close(_wake[0]);
    ::close(_wake[1]);
    std::lock_guard<std::mutex> lock(_mutex);
    for (int fd : _held) {
        ::close(fd);
    }
    _held.clear();
}

std::string StalledServer::hostPort() const
{
    return "127.0.0.1:" + std::to_string(_port);
}

std::string StalledServer::url(const std::string& target) const
{
    return "http://" + hostPort() + target;
}

size_t StalledServer::acceptedCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _accepted;
}

}  // namespace tavtest
