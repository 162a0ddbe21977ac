/*
 * Feeds hand-written response bytes straight into a decoder, with no socket, and checks both what
 * the listener received and the verdict the decoder keeps. The listener is created before the
 * decoder that refers to it, so it is also destroyed after it.
 */
#include "engine/platform/http/vx_http_response_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Completions are counted, not flagged, so a second report would show as 2.
struct recorder final : vx_http_response_decoder::listener
{
    std::string body;
    int completions = 0;
    void on_data(const char* bytes, std::size_t n) override { body.append(bytes, n); }
    void on_complete() override { ++completions; }
};

TEST(HttpResponseDecoder, EndOfStreamAfterACompleteResponseChangesNothing)
{
    recorder r;
    vx_http_response_decoder decoder(r);
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA";
    EXPECT_TRUE(decoder.feed(answer.data(), answer.size()));
    EXPECT_TRUE(decoder.feed_end());
    EXPECT_TRUE(decoder.complete());
    EXPECT_EQ(r.body, "ok");
    EXPECT_EQ(r.completions, 1);
    EXPECT_EQ(decoder.status_code(), 200);
}

TEST(HttpResponseDecoder, DeclaredSizesBeyondTheCapFailBeforeAnyBody)
{
    // Each size is over the cap of 16 set below: 17 in decimal, then 11 in hexadecimal, which is
    // also 17. The twenty-digit ones do not fit in 64 bits, so a wrapped value must not pass as
    // small.
    const char* answers[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n",
    };
    for (const char* answer : answers)
    {
        recorder r;
        vx_http_response_decoder decoder(r);
        decoder.set_max_body(16);
        EXPECT_FALSE(decoder.feed(answer, std::char_traits<char>::length(answer))) << answer;
        EXPECT_TRUE(decoder.failed()) << answer;
        EXPECT_TRUE(r.body.empty()) << answer;
    }
}

TEST(HttpResponseDecoder, HeadIsCappedAcrossInterimAnswers)
{
    recorder r;
    vx_http_response_decoder decoder(r);
    // Each interim answer is well formed and only 1030 bytes long, so it is the running total that
    // has to trip the cap.
    const std::string interim = "HTTP/1.1 100 Continue\r\nX: " + std::string(1000, 'a') + "\r\n\r\n";
    bool ok = true;
    for (int i = 0; i < 100 && ok; ++i)
        ok = decoder.feed(interim.data(), interim.size());
    EXPECT_FALSE(ok);
    EXPECT_EQ(decoder.error(), "malformed response");
}

} // namespace
