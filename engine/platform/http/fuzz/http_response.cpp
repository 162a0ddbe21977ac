// Fuzz target: the HTTP response decoder. Any bytes, cut into pieces of any size, must decode without
// crashing or reading out of bounds; the body never passes its cap, completion is reported once, and
// nothing is delivered after the response has ended. Cutting the input differently must not change
// the outcome.

#include "cmake/fuzz_require.h"
#include "engine/platform/http/vx_http_response_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

struct recorder final : vx_http_response_decoder::listener
{
    std::string body;
    int completions = 0;

    void on_data(const char* bytes, std::size_t n) override
    {
        fuzz_require(completions == 0);
        body.append(bytes, n);
    }
    void on_complete() override { ++completions; }
};

struct outcome
{
    bool complete;
    bool failed;
    std::string error;
    std::string body;
};

outcome decode(const std::uint8_t* data, std::size_t size, std::size_t piece, std::size_t max_body)
{
    recorder r;
    vx_http_response_decoder decoder(r);
    decoder.set_max_body(max_body);
    const char* bytes = reinterpret_cast<const char*>(data);
    for (std::size_t at = 0; at < size; at += piece)
    {
        const std::size_t n = size - at < piece ? size - at : piece;
        decoder.feed(bytes + at, n);
    }
    decoder.feed_end();
    fuzz_require(decoder.complete() != decoder.failed());
    fuzz_require(r.body.size() <= max_body);
    fuzz_require(r.body.size() == decoder.body_bytes());
    fuzz_require(r.completions == (decoder.complete() ? 1 : 0));
    return {decoder.complete(), decoder.failed(), decoder.error(),
            decoder.complete() ? r.body : std::string()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the piece size and the body cap.
    const std::size_t piece = 1 + (data[0] & 0x0F);
    const std::size_t max_body = 16u << (data[0] >> 4);
    const outcome whole = decode(data + 1, size - 1, size, max_body);
    const outcome cut = decode(data + 1, size - 1, piece, max_body);
    fuzz_require(whole.complete == cut.complete);
    fuzz_require(whole.error == cut.error);
    fuzz_require(whole.body == cut.body);
    return 0;
}
