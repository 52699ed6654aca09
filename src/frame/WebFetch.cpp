/*
 * Reads one short text over http or https with libcurl into a fixed buffer. Fetch() checks the
 * address with OpenUrl(), which stores it in the curl handle, then ReadOnce() sets the options and
 * runs the transfer. Meanwhile curl calls back into writeSome(), which fills the Sink, and
 * progress(), which polls the abort flag.
 */
#include "frame/WebFetch.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

// curl's global set-up must come before the first handle and is not thread-safe in every libcurl
// build, so call_once lets one thread run it while others wait.
void globalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    char* buffer;
    std::size_t capacity;  // bytes that may be written (the last byte is kept for the zero)
    std::size_t length = 0;
};

// Keeps what fits and ends the transfer once the buffer is full, so a huge
// answer costs no more than one buffer.
std::size_t writeSome(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = sink->capacity - sink->length;
    const std::size_t take = bytes < room ? bytes : room;
    std::memcpy(sink->buffer + sink->length, data, take);
    sink->length += take;
    return sink->length == sink->capacity ? 0 : bytes;  // 0 stops the transfer
}

// A nonzero result makes curl end the transfer with an error, which ReadOnce() turns into false.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

}  // namespace

CWebFetch::CWebFetch()
{
    globalInitOnce();
    handle_ = curl_easy_init();
}

CWebFetch::~CWebFetch()
{
    if (handle_) curl_easy_cleanup(handle_);
}

bool CWebFetch::IsConnected() const { return handle_ != nullptr; }

void CWebFetch::SetTimeouts(long connectMs, long totalMs)
{
    connectMs_ = connectMs;
    totalMs_ = totalMs;
}

bool CWebFetch::OpenUrl(std::string& address)
{
    if (!handle_) return false;
    CURLU* url = curl_url();
    if (!url) return false;
    // No flags are given, so an address without a scheme is refused rather than guessed.
    bool ok = curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    if (ok) ok = curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    if (ok) ok = std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
    curl_free(scheme);
    char* canonical = nullptr;
    if (ok) ok = curl_url_get(url, CURLUPART_URL, &canonical, 0) == CURLUE_OK;
    if (ok) {
        address = canonical;
        ok = curl_easy_setopt(handle_, CURLOPT_URL, canonical) == CURLE_OK;
    }
    // curl_easy_setopt has copied the string, so it can be freed; curl_free accepts the null left
    // by an earlier failure.
    curl_free(canonical);
    curl_url_cleanup(url);
    return ok;
}

bool CWebFetch::ReadOnce(char* buffer, std::size_t size)
{
    if (!handle_ || !buffer || size == 0) return false;
    std::memset(buffer, 0, size);
    Sink sink{buffer, size - 1};
    curl_easy_setopt(handle_, CURLOPT_USERAGENT, AgentName);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes, so none can lead to a local file.
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, connectMs_);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, totalMs_);
    // Keeps curl from using signals for timeouts, which would not suit a worker thread.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above fails the read, so an error page is not taken for the text.
    curl_easy_setopt(handle_, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, writeSome);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &sink);
    // curl calls progress() only when this is 0.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, abort_);
    const CURLcode rc = curl_easy_perform(handle_);
    // An answer that does not fit the buffer is not the short text asked for:
    // the transfer stops there and nothing is taken.
    if (rc != CURLE_OK) {
        std::memset(buffer, 0, size);
        return false;
    }
    return sink.length > 0;
}

std::optional<std::string> CWebFetch::Fetch(const std::string& address)
{
    if (!IsConnected()) return std::nullopt;
    std::string canonical = address;
    if (!OpenUrl(canonical)) return std::nullopt;
    static thread_local char buffer[BufferSize];
    if (!ReadOnce(buffer, sizeof buffer)) return std::nullopt;
    // Copies up to the first zero byte, so the thread's buffer can be reused by its next read.
    return std::string(buffer);
}
