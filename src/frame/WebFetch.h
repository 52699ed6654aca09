#pragma once
// A small reader of one web text, used by the update check. It reads at most
// one buffer of text with certificate checks on, a connect and a total time
// limit and a size cap, so a slow, missing or hostile server never blocks the
// program or fills its memory. Only http and https addresses are followed.
#include <atomic>
#include <optional>
#include <string>

typedef void CURL;

class CWebFetch {
public:
    static constexpr std::size_t BufferSize = 4096;
    static constexpr const char* AgentName = "AutoUpdateAgent";

    CWebFetch();
    ~CWebFetch();
    CWebFetch(const CWebFetch&) = delete;
    CWebFetch& operator=(const CWebFetch&) = delete;

    // The text read from `address` (at most BufferSize - 1 bytes), or none when
    // nothing could be opened or read, or the answer was longer.
    std::optional<std::string> Fetch(const std::string& address);
    // The reader could be set up.
    bool IsConnected() const;
    // Puts `address` into its canonical form (scheme in lower case,
    // "." and ".." resolved) and prepares the request; false for an address
    // that is not http or https or cannot be parsed.
    bool OpenUrl(std::string& address);
    // One read of the prepared address into `buffer`; true when at least one
    // byte came and the whole answer fit into `size` - 1 bytes (a longer one
    // is stopped there and refused). The text ends in a zero.
    bool ReadOnce(char* buffer, std::size_t size);

    // Limits of one read, in milliseconds.
    void SetTimeouts(long connectMs, long totalMs);
    // A flag that ends a read under way within a fraction of a second.
    void SetAbortFlag(const std::atomic<bool>* abort) { abort_ = abort; }

private:
    CURL* handle_ = nullptr;
    long connectMs_ = 5000;
    long totalMs_ = 10000;
    const std::atomic<bool>* abort_ = nullptr;
};
