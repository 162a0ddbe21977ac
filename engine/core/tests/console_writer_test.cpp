/*
 * Runs console_writer against pipes whose reader reads, stalls or leaves, and checks what arrives
 * and what is counted as dropped. Text goes from write into a queue and from there to the
 * descriptor, so a true result only means that the queue took it. Each test stops the writer
 * before it closes the descriptor and compares the output. The last two tests send their text
 * through console_log_output, which passes it to the writer that is set.
 */
#include "engine/core/console_log_format.h"
#include "engine/core/console_writer.h"
#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// A pipe whose read end the test reads when it chooses; the writer gets the write end.
class console_pipe
{
public:
    console_pipe()
    {
        // Both ends start as -1, so the destructor closes nothing if pipe2 fails.
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        m_read = ends[0];
        m_write = ends[1];
    }
    ~console_pipe()
    {
        // Closing the write end first gives the reader its end of file; joining before that would
        // wait for ever. The read end is closed only once the thread is done with it.
        close_write_end();
        if (m_reader.joinable())
        {
            m_reader.join();
        }
        if (m_read >= 0)
        {
            ::close(m_read);
        }
    }
    console_pipe(const console_pipe&) = delete;
    console_pipe& operator=(const console_pipe&) = delete;

    [[nodiscard]] int write_end() const { return m_write; }
    // Starts reading until the write end is closed.
    void start_reading()
    {
        // Call this at most once: assigning to a std::thread that is still joinable ends the
        // program. m_text belongs to the new thread until it is joined, so it needs no lock.
        m_reader = std::thread(
            [this]
            {
                char buffer[4096];
                for (ssize_t n = ::read(m_read, buffer, sizeof buffer); n > 0;
                     n = ::read(m_read, buffer, sizeof buffer))
                {
                    m_text.append(buffer, static_cast<std::size_t>(n));
                }
            });
    }
    // Everything read, once the write end is closed.
    std::string all_text()
    {
        close_write_end();
        if (m_reader.joinable())
        {
            m_reader.join();
        }
        return m_text;
    }

private:
    void close_write_end()
    {
        if (m_write >= 0)
        {
            ::close(m_write);
            // Marks it closed, so the destructor does not close a number the system may have given
            // out again.
            m_write = -1;
        }
    }

    int m_read = -1;
    int m_write = -1;
    std::thread m_reader;
    std::string m_text;
};

// The number is parsed back from offset 5 later on, and the percent sign would show up a writer
// that took its text for a format.
std::string numbered_line(int i)
{
    return "line " + std::to_string(i) + " of the console, 100% as written\n";
}

// Each piece keeps its line end, and a tail without one becomes a last piece, so joining the
// pieces gives the text back.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from))
    {
        lines.push_back(text.substr(from, end + 1 - from));
        from = end + 1;
    }
    if (from < text.size())
    {
        lines.push_back(text.substr(from));
    }
    return lines;
}

TEST(ConsoleWriter, WritesEveryEntryAsItIsAndInOrderAndStopWritesWhatIsQueued)
{
    console_pipe pipe;
    pipe.start_reading();
    std::string expected;
    {
        console_writer writer(pipe.write_end(), {});
        for (const char* part : {"no line end, ", "then its end\n", "%s %d\n", ""})
        {
            EXPECT_TRUE(writer.write(part));
            expected += part;
        }
        for (int i = 0; i < 2000; ++i)
        {
            EXPECT_TRUE(writer.write(numbered_line(i)));
            expected += numbered_line(i);
        }
        writer.stop();
        EXPECT_FALSE(writer.write("after the stop\n"));
        EXPECT_EQ(writer.dropped(), 1u);
    }
    EXPECT_EQ(pipe.all_text(), expected);
}

// A reader that stops reading: the pipe fills, then the queue; the caller never waits, the lines
// that do not fit are dropped, and once the reader reads again one line says how many.
TEST(ConsoleWriter, AReaderThatStopsReadingNeverHoldsUpTheCaller)
{
    console_pipe pipe;
    console_writer writer(pipe.write_end(), {.entries = 256, .bytes = 16u << 10});
    // A line has 39 to 42 bytes, so 5000 make about 209 KB, against 16 KiB of queue and a pipe of
    // 64 KiB by Linux default.
    constexpr int lines = 5000; // far more than the pipe and the queue hold together
    // Runs on its own thread so that a blocked write shows as a timeout.
    auto caller = std::async(std::launch::async,
                             [&]
                             {
                                 for (int i = 0; i < lines; ++i)
                                 {
                                     (void)writer.write(numbered_line(i));
                                 }
                             });
    ASSERT_EQ(caller.wait_for(60s), std::future_status::ready) << "the caller waited for the reader";
    const std::uint64_t dropped = writer.dropped();
    ASSERT_GT(dropped, 0u);

    pipe.start_reading();
    // Emptying the queue first makes room, so the next line is not dropped itself and comes last.
    ASSERT_TRUE(writer.flush(30s));
    ASSERT_TRUE(writer.write("after the reader came back\n"));
    writer.stop();
    EXPECT_EQ(writer.dropped(), dropped);

    const std::vector<std::string> got = split_lines(pipe.all_text());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "after the reader came back\n");
    // The lines written keep their text and order; where lines are missing, one line says how
    // many, and those lines account for every drop.
    int next = 0;
    std::uint64_t told = 0;
    std::size_t kept = 0;
    bool gap = false;
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
    {
        const std::string& line = got[i];
        if (line.rfind("line ", 0) == 0)
        {
            const int index = std::stoi(line.substr(5));
            ASSERT_EQ(line, numbered_line(index));
            ASSERT_GE(index, next) << "out of order at " << i;
            if (index > next)
            {
                ASSERT_TRUE(gap) << "lines " << next << " to " << index - 1 << " went without a word";
            }
            gap = false;
            next = index + 1;
            ++kept;
            continue;
        }
        const std::string prefix = "[WARNING] ";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const std::uint64_t count = std::stoull(line.substr(prefix.size()));
        ASSERT_EQ(line, console_writer::dropped_line(count));
        told += count;
        gap = true;
    }
    EXPECT_EQ(told, dropped);
    EXPECT_EQ(kept + dropped, static_cast<std::size_t>(lines));
}

// A console whose reader leaves and later comes back (a named pipe): what is written meanwhile is
// dropped, and the reader that comes back is told how much first.
TEST(ConsoleWriter, AReaderThatLeavesAndComesBackIsToldWhatItMissed)
{
    const std::string fifo = testing::TempDir() + "console_writer_fifo_" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The order matters: a non-blocking open for reading returns at once, while an open for
    // writing waits until there is a reader.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int output = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(output, 0);
    ::close(reader);
    {
        console_writer writer(output, {});
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_TRUE(writer.write(numbered_line(i))) << "the queue takes it";
        }
        // The ten drops are settled before the reader comes back; opening it earlier could let
        // some of the lines through.
        EXPECT_FALSE(writer.flush(30s)) << "nobody reads";
        EXPECT_EQ(writer.dropped(), 10u);

        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        EXPECT_TRUE(writer.write("back\n"));
        EXPECT_TRUE(writer.flush(30s));
        writer.stop();
        EXPECT_EQ(writer.dropped(), 10u);
    }
    ::close(output);
    std::string text;
    char buffer[1024];
    // The text waited in the pipe while the reader stayed open; with the write end closed, read
    // returns 0 after the last byte.
    for (ssize_t n = ::read(reader, buffer, sizeof buffer); n > 0; n = ::read(reader, buffer, sizeof buffer))
    {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    ::unlink(fifo.c_str());
    EXPECT_EQ(text, console_writer::dropped_line(10) + "back\n");
}

TEST(ConsoleWriter, TheConsoleSinkWritesThroughTheWriterWhileOneIsSet)
{
    console_pipe pipe;
    pipe.start_reading();
    console_writer writer(pipe.write_end(), {});
    console_log_output sink;
    console_log_output::set_writer(&writer);
    sink.write("through the writer\n");
    // The sink is given a plain pointer to a local writer, so it is cleared before that writer
    // stops and is destroyed.
    console_log_output::set_writer(nullptr);
    writer.stop();
    EXPECT_EQ(pipe.all_text(), "through the writer\n");
}

// Formatted lines take the sink's path: through the writer in order, formatted as printf does,
// however long.
TEST(ConsoleWriter, FormattedLinesGoThroughTheWriter)
{
    console_pipe pipe;
    pipe.start_reading();
    console_writer writer(pipe.write_end(), {});
    console_log_output::set_writer(&writer);
    // Long enough that a cut at a modest fixed buffer length would show in the comparison.
    const std::string log(10000, 'x');
    console_log_format("ropes: vehicle %u has more than %u rope links; the rest are not made\n", 7u, 16u);
    console_log_format("shader %s: compile failed\n%s\n", "water", log.c_str());
    console_log_format("%s", "");
    console_log_format("100%% %s\n", "done");
    console_log_output::set_writer(nullptr);
    writer.stop();
    EXPECT_EQ(pipe.all_text(), "ropes: vehicle 7 has more than 16 rope links; the rest are not made\n"
                               "shader water: compile failed\n" +
                                   log + "\n100% done\n");
}

} // namespace
