// windows.h declares the certificate functions and what winhttp.h builds on.
#include <windows.h>
#include <winhttp.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/http.hpp"
#include "platform/path.hpp"
#include "platform/win32_util.hpp"
#include "version.hpp"

namespace vexel::platform {
namespace {

// The largest CA bundle read; real ones are a few hundred kilobytes.
constexpr std::size_t k_max_bundle_bytes = 4 << 20;
// Not in the headers of every mingw-w64: automatic proxy configuration (Windows 8.1) and TLS 1.3.
constexpr DWORD k_access_type_automatic_proxy = 4;
constexpr DWORD k_secure_protocol_tls1_3 = 0x00002000;

// WinHTTP and the certificate functions, loaded from System32 by the first
// request: importing them would load them, and the DLLs they need, at the
// start of every run, while almost every render is served from its caches.
struct WinHttp {
  decltype(::WinHttpOpen)* open = nullptr;
  decltype(::WinHttpSetOption)* set_option = nullptr;
  decltype(::WinHttpSetTimeouts)* set_timeouts = nullptr;
  decltype(::WinHttpCrackUrl)* crack_url = nullptr;
  decltype(::WinHttpConnect)* connect = nullptr;
  decltype(::WinHttpOpenRequest)* open_request = nullptr;
  decltype(::WinHttpSetStatusCallback)* set_status_callback = nullptr;
  decltype(::WinHttpSendRequest)* send_request = nullptr;
  decltype(::WinHttpReceiveResponse)* receive_response = nullptr;
  decltype(::WinHttpQueryHeaders)* query_headers = nullptr;
  decltype(::WinHttpQueryOption)* query_option = nullptr;
  decltype(::WinHttpReadData)* read_data = nullptr;
  decltype(::WinHttpCloseHandle)* close_handle = nullptr;
  HMODULE module = nullptr;

  bool load() {
    auto get = [](auto& function, const char* name) {
      function = win32::system_function<std::remove_pointer_t<std::remove_reference_t<decltype(function)>>>(
          L"winhttp.dll", name);
      return function != nullptr;
    };
    bool loaded = get(open, "WinHttpOpen") && get(set_option, "WinHttpSetOption") &&
                  get(set_timeouts, "WinHttpSetTimeouts") && get(crack_url, "WinHttpCrackUrl") &&
                  get(connect, "WinHttpConnect") && get(open_request, "WinHttpOpenRequest") &&
                  get(set_status_callback, "WinHttpSetStatusCallback") && get(send_request, "WinHttpSendRequest") &&
                  get(receive_response, "WinHttpReceiveResponse") && get(query_headers, "WinHttpQueryHeaders") &&
                  get(query_option, "WinHttpQueryOption") && get(read_data, "WinHttpReadData") &&
                  get(close_handle, "WinHttpCloseHandle");
    module = ::GetModuleHandleW(L"winhttp.dll");
    return loaded;
  }
};

struct Crypt32 {
  decltype(::CertOpenStore)* open_store = nullptr;
  decltype(::CertCloseStore)* close_store = nullptr;
  decltype(::CryptStringToBinaryA)* string_to_binary = nullptr;
  decltype(::CertAddEncodedCertificateToStore)* add_encoded = nullptr;
  decltype(::CertAddStoreToCollection)* add_to_collection = nullptr;
  decltype(::CertGetCertificateChain)* get_chain = nullptr;
  decltype(::CertFreeCertificateChain)* free_chain = nullptr;
  decltype(::CertVerifyCertificateChainPolicy)* verify_policy = nullptr;
  decltype(::CertFindCertificateInStore)* find = nullptr;
  decltype(::CertFreeCertificateContext)* free_certificate = nullptr;

  bool load() {
    auto get = [](auto& function, const char* name) {
      function = win32::system_function<std::remove_pointer_t<std::remove_reference_t<decltype(function)>>>(
          L"crypt32.dll", name);
      return function != nullptr;
    };
    return get(open_store, "CertOpenStore") && get(close_store, "CertCloseStore") &&
           get(string_to_binary, "CryptStringToBinaryA") && get(add_encoded, "CertAddEncodedCertificateToStore") &&
           get(add_to_collection, "CertAddStoreToCollection") && get(get_chain, "CertGetCertificateChain") &&
           get(free_chain, "CertFreeCertificateChain") && get(verify_policy, "CertVerifyCertificateChainPolicy") &&
           get(find, "CertFindCertificateInStore") && get(free_certificate, "CertFreeCertificateContext");
  }
};

const WinHttp* winhttp() {
  static const WinHttp* loaded = [] {
    auto* functions = new WinHttp;
    return functions->load() ? functions : nullptr;
  }();
  return loaded;
}

const Crypt32* crypt32() {
  static const Crypt32* loaded = [] {
    auto* functions = new Crypt32;
    return functions->load() ? functions : nullptr;
  }();
  return loaded;
}

// Loads what the first handshake of a process needs: the TLS provider and
// the system's root certificates (Wine reads the host's whole CA bundle into
// them in every process, which can take it most of a second).
void prepare_tls() {
  static const bool prepared = [] {
    ::LoadLibraryExW(L"schannel.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (const Crypt32* crypt = crypt32()) {
      HCERTSTORE root = crypt->open_store(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                          CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, L"ROOT");
      if (root != nullptr) crypt->close_store(root, 0);
    }
    return true;
  }();
  (void)prepared;
}

// What the common WinHTTP errors mean, for a system whose winhttp.dll carries
// no messages (Wine's).
constexpr std::pair<DWORD, std::string_view> k_winhttp_messages[] = {
    {ERROR_WINHTTP_TIMEOUT, "The operation timed out"},
    {ERROR_WINHTTP_OPERATION_CANCELLED, "The operation was canceled"},
    {ERROR_WINHTTP_NAME_NOT_RESOLVED, "The server name or address could not be resolved"},
    {ERROR_WINHTTP_CANNOT_CONNECT, "A connection with the server could not be established"},
    {ERROR_WINHTTP_CONNECTION_ERROR, "The connection with the server was terminated abnormally"},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "The server returned an invalid or unrecognized response"},
    {ERROR_WINHTTP_SECURE_FAILURE, "A security error occurred"},
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, "An error occurred in the secure channel support"},
    {ERROR_WINHTTP_SECURE_INVALID_CA, "The certificate authority is not trusted"},
    {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, "The certificate's name does not match the server"},
    {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, "The certificate has expired or is not yet valid"},
    {ERROR_WINHTTP_SECURE_INVALID_CERT, "The certificate is invalid"},
};

bool is_security_error(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return true;
    default:
      return false;
  }
}

// WinHTTP's own message for one of its error codes, else the system's.
std::string message_of(DWORD code) {
  const WinHttp* http = winhttp();
  if (http != nullptr && http->module != nullptr && code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    wchar_t* buffer = nullptr;
    DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                         http->module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = length > 0 ? win32::narrow(std::wstring_view(buffer, length)) : std::string();
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
      message.pop_back();
    for (const auto& [known, text] : k_winhttp_messages)
      if (message.empty() && known == code) message = text;
    if (message.empty()) message = "unknown error";
    return message + " (WinHTTP error " + std::to_string(code) + ")";
  }
  return win32::error_text(code);
}

// The error text for a code: a failed handshake or certificate check says so
// first, whatever the system's words (Windows and Wine report an unknown
// certificate authority with different codes).
std::string error_text(DWORD code) {
  if (is_security_error(code)) return "TLS handshake or certificate check failed: " + message_of(code);
  return message_of(code);
}

// The certificates of a PEM bundle, in a store of their own.
class Bundle {
 public:
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;
  explicit Bundle(HCERTSTORE store) : m_store(store) {}
  ~Bundle() {
    if (m_store != nullptr) crypt32()->close_store(m_store, 0);
  }
  HCERTSTORE get() const { return m_store; }

  static tl::expected<std::shared_ptr<Bundle>, std::string> load(const std::filesystem::path& file) {
    const Crypt32* crypt = crypt32();
    if (crypt == nullptr) return tl::unexpected("cannot load crypt32.dll: " + win32::last_error_text());
    auto text = read_file(file, k_max_bundle_bytes);
    if (!text) return tl::unexpected("cannot read the CA bundle " + path_to_utf8(file) + ": " + text.error());
    auto bundle = std::make_shared<Bundle>(crypt->open_store(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (bundle->get() == nullptr) return tl::unexpected(win32::last_error_text());
    static constexpr std::string_view k_begin = "-----BEGIN CERTIFICATE-----", k_end = "-----END CERTIFICATE-----";
    std::size_t count = 0;
    for (std::size_t at = text->find(k_begin); at != std::string::npos; at = text->find(k_begin, at + 1)) {
      std::size_t end = text->find(k_end, at);
      if (end == std::string::npos) break;
      std::string_view pem = std::string_view(*text).substr(at, end + k_end.size() - at);
      DWORD size = 0;
      if (!crypt->string_to_binary(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                   &size, nullptr, nullptr))
        continue;
      std::string der(size, '\0');
      if (crypt->string_to_binary(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                  reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr) &&
          crypt->add_encoded(bundle->get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size,
                             CERT_STORE_ADD_ALWAYS, nullptr))
        ++count;
    }
    if (count == 0) return tl::unexpected("no certificate in the CA bundle " + path_to_utf8(file));
    return bundle;
  }

  // True when the server's certificate chains, with the certificates it sent,
  // to one in the bundle and names `host`.
  bool trusts(PCCERT_CONTEXT server, const std::wstring& host) const {
    const Crypt32* crypt = crypt32();
    HCERTSTORE both = crypt->open_store(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (both == nullptr) return false;
    crypt->add_to_collection(both, m_store, 0, 0);
    if (server->hCertStore != nullptr) crypt->add_to_collection(both, server->hCertStore, 0, 0);
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool trusted =
        crypt->get_chain(nullptr, server, nullptr, both, &parameters, 0, nullptr, &chain) && chain != nullptr;
    if (trusted) {
      // Its root need not be one Windows trusts; nothing else may be wrong.
      constexpr DWORD k_allowed =
          CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
      trusted = (chain->TrustStatus.dwErrorStatus & ~k_allowed) == 0 && chain->cChain > 0;
    }
    if (trusted) {
      // As curl does, any certificate of the chain in the bundle anchors it.
      bool anchored = false;
      const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
      for (DWORD i = 0; i < simple->cElement && !anchored; ++i) {
        PCCERT_CONTEXT found = crypt->find(m_store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                           simple->rgpElement[i]->pCertContext, nullptr);
        if (found != nullptr) {
          anchored = true;
          crypt->free_certificate(found);
        }
      }
      trusted = anchored;
    }
    if (trusted) {
      SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
      ssl.cbSize = sizeof ssl;
      ssl.dwAuthType = AUTHTYPE_SERVER;
      ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
      CERT_CHAIN_POLICY_PARA policy{};
      policy.cbSize = sizeof policy;
      policy.pvExtraPolicyPara = &ssl;
      CERT_CHAIN_POLICY_STATUS status{};
      status.cbSize = sizeof status;
      trusted = crypt->verify_policy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) && status.dwError == 0;
    }
    if (chain != nullptr) crypt->free_chain(chain);
    crypt->close_store(both, 0);
    return trusted;
  }

 private:
  HCERTSTORE m_store = nullptr;
};

// What the thread making the request and the caller waiting for it share.
struct Exchange {
  std::mutex mutex;
  std::condition_variable finished_changed;
  bool finished = false;
  tl::expected<HttpResponse, std::string> result = tl::unexpected(std::string("no response received"));
  HINTERNET request = nullptr;  // closed by the caller at the deadline

  std::shared_ptr<Bundle> bundle;
  std::wstring host;
  bool certificate_checked = false;

  void finish(tl::expected<HttpResponse, std::string> outcome) {
    std::lock_guard lock(mutex);
    if (finished) return;
    result = std::move(outcome);
    finished = true;
    finished_changed.notify_all();
  }
};

// Called by WinHTTP on the requesting thread after the TLS handshake and
// before a byte of the request goes out: the only moment a certificate
// trusted through SSL_CERT_FILE can be checked in time. WinHTTP offers no way
// to call the request off from here (Wine sends it even after the handle is
// closed), so a certificate the bundle does not vouch for parks this thread
// for good: the request, the token in it, is never sent, the caller gets its
// answer at once, and the thread ends with the process.
void CALLBACK on_status(HINTERNET handle, DWORD_PTR context, DWORD status, void*, DWORD) {
  if (status != WINHTTP_CALLBACK_STATUS_SENDING_REQUEST || context == 0) return;
  auto* exchange = reinterpret_cast<Exchange*>(context);
  PCCERT_CONTEXT certificate = nullptr;
  DWORD size = sizeof certificate;
  // No certificate yet: the request to a proxy that opens the tunnel.
  if (!winhttp()->query_option(handle, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) ||
      certificate == nullptr)
    return;
  bool trusted = exchange->bundle->trusts(certificate, exchange->host);
  crypt32()->free_certificate(certificate);
  if (trusted) {
    exchange->certificate_checked = true;
    return;
  }
  exchange->finish(tl::unexpected(std::string("the server's certificate is not vouched for by SSL_CERT_FILE")));
  for (;;) ::Sleep(INFINITE);
}

class Internet {
 public:
  explicit Internet(HINTERNET handle) : m_handle(handle) {}
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  ~Internet() {
    if (m_handle != nullptr) winhttp()->close_handle(m_handle);
  }
  HINTERNET get() const { return m_handle; }

 private:
  HINTERNET m_handle;
};

// The session, with the proxy to use: HTTPS_PROXY (any case: Windows' names
// know none) when set, else the system's settings.
HINTERNET open_session(const WinHttp& http) {
  std::wstring agent = L"vexel/" + win32::wide(k_version);
  if (auto proxy = env_var("HTTPS_PROXY"); proxy && !proxy->empty()) {
    std::wstring bypass = L"<local>;localhost;127.0.0.1;[::1]";
    if (auto no_proxy = env_var("NO_PROXY")) {
      for (std::size_t start = 0; start <= no_proxy->size();) {
        std::size_t end = std::min(no_proxy->find(',', start), no_proxy->size());
        std::string name = no_proxy->substr(start, end - start);
        start = end + 1;
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.empty()) continue;
        bypass += L";" + win32::wide(name.starts_with('.') ? "*" + name : name);
      }
    }
    return http.open(agent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, win32::wide(*proxy).c_str(), bypass.c_str(), 0);
  }
  HINTERNET session =
      http.open(agent.c_str(), k_access_type_automatic_proxy, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session != nullptr) return session;
  return http.open(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
}

tl::expected<HttpResponse, std::string> perform(const WinHttp& http, const HttpRequest& request,
                                                const std::shared_ptr<Exchange>& exchange, DWORD limit_ms) {
  auto failure = [] { return tl::unexpected(error_text(::GetLastError())); };
  std::wstring url = win32::wide(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!http.crack_url(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS)
    return tl::unexpected("malformed https URL: " + request.url);
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  exchange->host = host;
  std::wstring target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.empty()) target = L"/";

  Internet session(open_session(http));
  if (session.get() == nullptr) return failure();
  // TLS 1.2 or later; a Windows that knows no TLS 1.3 takes 1.2 alone.
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | k_secure_protocol_tls1_3;
  if (!http.set_option(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    if (!http.set_option(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols))
      return failure();
  }
  // WinHTTP's timeouts bound each step; the caller's watchdog bounds the whole.
  int step_ms = static_cast<int>(limit_ms);
  if (!http.set_timeouts(session.get(), step_ms, step_ms, step_ms, step_ms)) return failure();

  Internet connection(http.connect(session.get(), host.c_str(), parts.nPort, 0));
  if (connection.get() == nullptr) return failure();
  HINTERNET handle = http.open_request(connection.get(), L"GET", target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
  if (handle == nullptr) return failure();
  {
    std::lock_guard lock(exchange->mutex);
    exchange->request = handle;
    if (exchange->finished) return tl::unexpected(std::string("timed out"));
  }
  // No redirects, no cookies, no automatic sign-in with the user's Windows
  // credentials, and a connection of its own for every request.
  DWORD disabled =
      WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION | WINHTTP_DISABLE_KEEP_ALIVE;
  DWORD autologon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
  DWORD receive_ms = limit_ms;
  if (!http.set_option(handle, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled) ||
      !http.set_option(handle, WINHTTP_OPTION_AUTOLOGON_POLICY, &autologon, sizeof autologon) ||
      !http.set_option(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &receive_ms, sizeof receive_ms))
    return failure();
  if (exchange->bundle) {
    // The bundle decides instead of the Windows certificate store; the host
    // name and dates are still checked by both.
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(exchange.get());
    if (!http.set_option(handle, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags) ||
        !http.set_option(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) ||
        http.set_status_callback(handle, on_status, WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0) ==
            WINHTTP_INVALID_STATUS_CALLBACK)
      return failure();
  }

  std::wstring headers;
  for (const auto& [name, value] : request.headers) headers += win32::wide(name + ": " + value) + L"\r\n";
  if (!http.send_request(handle, headers.c_str(), static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0,
                         0) ||
      !http.receive_response(handle, nullptr))
    return failure();
  if (exchange->bundle && !exchange->certificate_checked)
    return tl::unexpected(std::string("the server's certificate could not be checked against SSL_CERT_FILE"));

  DWORD status = 0, size = sizeof status;
  if (!http.query_headers(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                          &status, &size, WINHTTP_NO_HEADER_INDEX))
    return failure();
  HttpResponse response{static_cast<int>(status), {}};
  // A header too long for this buffer is no wait anyone asked for, and is left out.
  wchar_t retry_after[64];
  DWORD retry_after_size = sizeof retry_after;
  if (http.query_headers(handle, WINHTTP_QUERY_RETRY_AFTER, WINHTTP_HEADER_NAME_BY_INDEX, retry_after,
                         &retry_after_size, WINHTTP_NO_HEADER_INDEX))
    response.retry_after = win32::narrow(std::wstring_view(retry_after, retry_after_size / sizeof(wchar_t)));
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    // One byte past the bound is enough to tell that it was passed.
    std::size_t room = request.max_body_bytes + 1 - std::min(request.max_body_bytes + 1, response.body.size());
    if (!http.read_data(handle, buffer, static_cast<DWORD>(std::min(sizeof buffer, room)), &read)) return failure();
    if (read == 0) break;
    response.body.append(buffer, read);
    if (response.body.size() > request.max_body_bytes)
      return tl::unexpected("response body larger than " + std::to_string(request.max_body_bytes) + " bytes");
  }
  return response;
}

// What the request thread does: WinHTTP and the bundle first, then the request
// in what is left of the time.
tl::expected<HttpResponse, std::string> prepare_and_perform(const HttpRequest& request,
                                                            const std::shared_ptr<Exchange>& exchange,
                                                            std::chrono::steady_clock::time_point deadline) {
  const WinHttp* http = winhttp();
  if (http == nullptr) return tl::unexpected("cannot load winhttp.dll: " + win32::last_error_text());
  // The bundle is read, and found usable, before anything is sent.
  if (auto bundle_file = env_var("SSL_CERT_FILE"); bundle_file && !bundle_file->empty()) {
    auto bundle = Bundle::load(path_from_utf8(*bundle_file));
    if (!bundle) return tl::unexpected(bundle.error());
    exchange->bundle = std::move(*bundle);
  }
  prepare_tls();
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return tl::unexpected(error_text(ERROR_WINHTTP_TIMEOUT));
  return perform(*http, request, exchange, static_cast<DWORD>(left.count()));
}

}  // namespace

tl::expected<HttpResponse, std::string> http_get(const HttpRequest& request) {
  // Everything counts against the limit, loading WinHTTP included: a request
  // ends soon after it whatever the machine or the network does.
  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  if (!request.url.starts_with("https://")) return tl::unexpected("refusing a non-https URL: " + request.url);
  for (const auto& [name, value] : request.headers) {
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
      return tl::unexpected("header " + name + " holds a line break and cannot be sent");
  }

  // The request runs on a thread of its own, so that the wait for it ends at
  // the deadline whatever WinHTTP waits for (its timeouts bound each step,
  // the wait for response headers only where Windows knows that option): the
  // watchdog then closes the request handle.
  auto exchange = std::make_shared<Exchange>();
  try {
    std::thread([request, exchange, deadline] {
      exchange->finish(prepare_and_perform(request, exchange, deadline));
      std::lock_guard lock(exchange->mutex);
      if (exchange->request != nullptr) winhttp()->close_handle(std::exchange(exchange->request, nullptr));
    }).detach();
  } catch (const std::system_error& error) {
    return tl::unexpected(std::string("cannot start the request: ") + error.what());
  }
  std::unique_lock lock(exchange->mutex);
  if (!exchange->finished_changed.wait_until(lock, deadline, [&] { return exchange->finished; })) {
    exchange->finished = true;
    exchange->result = tl::unexpected(error_text(ERROR_WINHTTP_TIMEOUT));
    if (exchange->request != nullptr) winhttp()->close_handle(std::exchange(exchange->request, nullptr));
  }
  return exchange->result;
}

}  // namespace vexel::platform
