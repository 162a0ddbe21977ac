/*
 * Checks how logic ports hold values, pass them along links and store them in records. An output
 * keeps a ring of pointers to the ports it is connected to; connecting and disconnecting change
 * the ring but move no data, and a value written to an output reaches a linked port when
 * propagate() runs. The record tests write a port through an archive as XML and as binary, then
 * read the bytes into another port. Ranges on number inputs are checked on the wire, on reading
 * and on writing.
 */
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using component_test::bytes_of;
using component_test::text_of;

// Writes one port as a "slot" child of the root and returns the bytes. The element is there even
// for a port at its defaults, which the record test counts on when it expects "<slot/>".
vx_array<std::uint8_t> write_port(e_archive_mode mode, c_vehicle_logic_slot& port)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "slot", [&](vx_xml_node* element) { port.serialise(1, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Reads into a port the caller has prepared, so a test can set a value first and see whether the
// record replaced it. A failed load ends this helper but not the calling test.
void read_port(e_archive_mode mode, const vx_array<std::uint8_t>& input, c_vehicle_logic_slot& port)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "slot",
                            [&](vx_xml_node* element) { port.serialise(1, archive, element); });
}

// The <slot .../> element of an XML output.
std::string slot_element(const vx_array<std::uint8_t>& output)
{
    const std::string text = text_of(output);
    // The cut runs to the last '>' and not the first, so a composite keeps its nested value
    // element and the closing tag. Without a "<slot" the whole text comes back, and the failed
    // comparison then prints it.
    const std::size_t begin = text.find("<slot");
    const std::size_t end = text.rfind('>');
    return begin == std::string::npos ? text : text.substr(begin, end + 1 - begin);
}

// Ring rules: each step is "connect n distinct inputs" (positive) or "disconnect the first n
// connected" (negative); then the capacity and count.
struct ring_case
{
    const char* name;
    // {33, -2} means 33 connects and then the first two inputs taken off again, leaving 31 links.
    std::vector<int> steps;
    std::uint32_t capacity;
    std::uint32_t count;
};

} // namespace

TEST(LogicSlotRing, CapacityFollowsConnectsAndDisconnects)
{
    // Storage starts at 32 and doubles when a connect finds it full: the 33rd link gives 64, the
    // 65th gives 128. With 64 places, 32 links still keep them and 31 halve them, so a count
    // moving around 32 and 33 doesn't reallocate each time.
    const std::vector<ring_case> cases = {
        {"nothing connected", {}, 0, 0},
        {"one connect allocates 32", {1}, 32, 1},
        {"33 connects give 64", {33}, 64, 33},
        {"down to 31 links halves to 32", {33, -2}, 32, 31},
        {"down to 32 links keeps 64", {33, -1}, 64, 32},
        {"the only link removed frees", {1, -1}, 0, 0},
        {"next connect after freeing allocates 32", {1, -1, 1}, 32, 1},
        {"65 connects give 128", {65}, 128, 65},
    };
    for (const ring_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_vehicle_logic_slot_output_bool output;
        // The output stores the raw pointers, so each input sits in its own allocation; growing
        // this vector then moves the owners and not the ports.
        std::vector<std::unique_ptr<c_vehicle_logic_slot_input_bool>> inputs;
        std::uint32_t removed = 0;
        for (int step : c.steps)
        {
            // Just one of the two loops runs for a step: with -2 this one ends at once, as 0 < -2
            // is false, and the next one counts 0 and 1.
            for (int i = 0; i < step; ++i)
            {
                inputs.push_back(std::make_unique<c_vehicle_logic_slot_input_bool>());
                output.connect(inputs.back().get());
            }
            for (int i = 0; i < -step; ++i)
            {
                output.disconnect(inputs[removed++].get());
            }
        }
        EXPECT_EQ(output.links.capacity(), c.capacity);
        EXPECT_EQ(output.links.size(), c.count);
    }
}

// The ring keeps no stable order: a b c d without b becomes a d c, since the last link fills the
// gap and nothing is shifted.
TEST(LogicSlotRing, RemovalMovesTheLastLinkAndKeepsDuplicates)
{
    c_vehicle_logic_slot_output_f32 output;
    c_vehicle_logic_slot_input_f32 a;
    c_vehicle_logic_slot_input_f32 b;
    c_vehicle_logic_slot_input_f32 c;
    c_vehicle_logic_slot_input_f32 d;
    c_vehicle_logic_slot_input_f32 absent;
    for (c_vehicle_logic_slot* input : {&a, &b, &c, &d})
    {
        output.connect(input);
    }
    output.disconnect(&b); // middle: the last link takes its place
    ASSERT_EQ(output.links.size(), 3u);
    EXPECT_EQ(output.links.at(0), &a);
    EXPECT_EQ(output.links.at(1), &d);
    EXPECT_EQ(output.links.at(2), &c);

    output.disconnect(&absent); // not in the ring: nothing happens
    EXPECT_EQ(output.links.size(), 3u);

    output.connect(&a); // a duplicate is kept, and each copy receives the value
    EXPECT_EQ(output.links.size(), 4u);
    // One call takes out one copy: the four links drop to three, and `a` is still linked.
    output.disconnect(&a);
    EXPECT_EQ(output.links.size(), 3u);
    EXPECT_TRUE(output.links.contains(&a));

    output.disconnect_all();
    EXPECT_EQ(output.links.size(), 0u);
    EXPECT_EQ(output.links.capacity(), 0u);
    EXPECT_EQ(output.links.head(), 0u);

    // Inputs ignore wiring calls.
    a.connect(&b);
    a.disconnect_all();
    SUCCEED();
}

// The link holds the port's address, so writing output.value changes nothing on the receiver until
// propagate() copies it. Between the two the input still reads its old 0.
TEST(LogicSlotPropagate, ValueWrittenInOneTickIsReadInTheNext)
{
    c_vehicle_logic_slot_output_f32 output;
    c_vehicle_logic_slot_input_f32 input;
    output.connect(&input);

    output.value = 4.5f; // tick n: the sender writes
    EXPECT_EQ(input.value, 0.0f);
    output.propagate();           // end of tick n
    EXPECT_EQ(input.value, 4.5f); // tick n + 1: the receiver reads it

    // An output with no links propagates nothing.
    c_vehicle_logic_slot_output_f32 lonely;
    lonely.value = 9.0f;
    lonely.propagate();
    EXPECT_EQ(input.value, 4.5f);
}

// connect() accepts a port of another kind, so all three outputs are linked to all four inputs
// here. The kinds are told apart when the value is sent: a receiver of another kind is skipped.
TEST(LogicSlotPropagate, MistypedLinksCarryNothing)
{
    c_vehicle_logic_slot_output_f32 number;
    c_vehicle_logic_slot_output_bool on_off;
    c_vehicle_logic_slot_output_composite composite;
    c_vehicle_logic_slot_input_bool bool_input;
    c_vehicle_logic_slot_input_f32 number_input;
    c_vehicle_logic_slot_input_composite composite_input;
    c_vehicle_logic_slot_input_video video_input;
    number.value = 7.0f;
    on_off.value = true;
    composite.value.bools = 5;
    composite.value.channels[3] = 2.0f;
    for (c_vehicle_logic_slot* input :
         std::vector<c_vehicle_logic_slot*>{&bool_input, &number_input, &composite_input, &video_input})
    {
        number.connect(input);
        on_off.connect(input);
        composite.connect(input);
    }
    number.propagate();
    EXPECT_FALSE(bool_input.value); // a number output leaves a bool input unchanged
    EXPECT_EQ(number_input.value, 7.0f);
    on_off.propagate();
    EXPECT_TRUE(bool_input.value);
    // Still 7 and not 1: true isn't converted to a number.
    EXPECT_EQ(number_input.value, 7.0f);
    composite.propagate();
    EXPECT_EQ(composite_input.value.bools, 5u);
    EXPECT_EQ(composite_input.value.channels[3], 2.0f);
    EXPECT_EQ(video_input.value.count, 0u);
}

// The receiver has its own sample array and fills it from the sender's. Keeping that array while
// the count stays the same means a steady stream doesn't allocate in each tick.
TEST(LogicSlotPropagate, AudioReallocatesOnlyOnACountChange)
{
    c_vehicle_logic_slot_output_audio output;
    c_vehicle_logic_slot_input_audio input;
    output.connect(&input);
    output.value.resize(4);
    output.value.samples()[2] = 0.25f;
    output.value.wide = {1, 2, 3};
    output.value.word = 9;

    output.propagate();
    ASSERT_EQ(input.value.sample_count(), 4u);
    const float* first = input.value.samples();
    EXPECT_EQ(first[2], 0.25f);
    EXPECT_EQ(input.value.wide[2], 3u);
    EXPECT_EQ(input.value.word, 9u);

    output.value.samples()[2] = 0.5f;
    output.propagate();
    EXPECT_EQ(input.value.samples(), first); // same count: same array, new samples
    EXPECT_EQ(input.value.samples()[2], 0.5f);

    output.value.resize(8);
    output.propagate();
    EXPECT_EQ(input.value.sample_count(), 8u);

    input.reset_value(); // frees the samples
    EXPECT_EQ(input.value.sample_count(), 0u);
    EXPECT_EQ(input.value.samples(), nullptr);
    EXPECT_EQ(input.value.word, 0u);
}

TEST(LogicSlotPropagate, VideoIsCopiedWhole)
{
    c_vehicle_logic_slot_output_video output;
    c_vehicle_logic_slot_input_video input;
    output.connect(&input);
    output.value.header = {1, 2};
    output.value.wide = 3;
    output.value.words = {4, 5};
    // The script pointer is just a recognisable non-null address: it is compared after the copy
    // and never dereferenced, so no script has to exist.
    output.value.layers[31] = {6, reinterpret_cast<c_microprocessor_lua_script*>(&output)};
    output.value.count = 8;
    output.value.flags = {9, 10};
    output.propagate();
    EXPECT_EQ(input.value.header[1], 2u);
    EXPECT_EQ(input.value.wide, 3u);
    EXPECT_EQ(input.value.words[1], 5u);
    EXPECT_EQ(input.value.layers[31].script, reinterpret_cast<c_microprocessor_lua_script*>(&output));
    EXPECT_EQ(input.value.layers[31].script_key, 6);
    EXPECT_EQ(input.value.count, 8u);
    EXPECT_EQ(input.value.flags[1], 10u);
    input.reset_value();
    EXPECT_EQ(input.value.layers[31].script, nullptr);
    EXPECT_EQ(input.value.flags[1], 0u);
}

TEST(LogicSlotCasts, EachPortAnswersOnlyItsOwnCast)
{
    c_vehicle_logic_slot_input_bool ib;
    c_vehicle_logic_slot_output_bool ob;
    c_vehicle_logic_slot_input_f32 inum;
    c_vehicle_logic_slot_output_f32 onum;
    c_vehicle_logic_slot_input_composite ic;
    c_vehicle_logic_slot_output_composite oc;
    c_vehicle_logic_slot_input_video iv;
    c_vehicle_logic_slot_output_video ov;
    c_vehicle_logic_slot_input_audio ia;
    c_vehicle_logic_slot_output_audio oa;
    const std::vector<c_vehicle_logic_slot*> ports = {&ib, &ob, &inum, &onum, &ic, &oc, &iv, &ov, &ia, &oa};
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        c_vehicle_logic_slot* p = ports[i];
        // The order must match `ports`, since the check is i == j; a port kind added to one list
        // has to go to the same place in the other. void* lets ten pointer types share a list, as
        // only null or not null matters.
        const std::vector<void*> casts = {
            p->as_input_bool(),      p->as_output_bool(),      p->as_input_f32(),   p->as_output_f32(),
            p->as_input_composite(), p->as_output_composite(), p->as_input_video(), p->as_output_video(),
            p->as_input_audio(),     p->as_output_audio()};
        for (std::size_t j = 0; j < casts.size(); ++j)
        {
            EXPECT_EQ(casts[j] != nullptr, i == j) << i << " " << j;
        }
        EXPECT_EQ(p->as_logic(), p);
        EXPECT_EQ(p->as_fluid(), nullptr);
        EXPECT_EQ(p->as_rope(), nullptr);
        EXPECT_EQ(p->node, nullptr);
        EXPECT_EQ(p->editor_connected, 0u);
    }
}

// XML leaves out fields at their defaults, so a fresh port gives "<slot/>". Binary writes the same
// fields whatever they hold, so its size is the same for a fresh and a filled port.
TEST(LogicSlotRecord, DefaultsAreOmittedAndValuesRoundTrip)
{
    struct record_case
    {
        const char* name;
        std::function<std::shared_ptr<c_vehicle_logic_slot>()> make_default;
        std::function<std::shared_ptr<c_vehicle_logic_slot>()> make_set;
        std::string xml_set;
        // Four bytes of editor_connected, then the value: 1 for a bool (5), 4 for a float (8), 4 +
        // 32 * 4 for a composite (136), none for video and audio (4).
        std::uint32_t binary_size;
        std::function<bool(c_vehicle_logic_slot&)> holds_set;
    };
    const std::vector<record_case> cases = {
        {"bool input", [] { return std::make_shared<c_vehicle_logic_slot_input_bool>(); },
         []
         {
             auto p = std::make_shared<c_vehicle_logic_slot_input_bool>();
             p->editor_connected = 1;
             p->value = true;
             return p;
         },
         "<slot editor_connected=\"1\" value=\"true\"/>", 5,
         [](c_vehicle_logic_slot& p) { return p.as_input_bool()->value; }},
        {"bool output", [] { return std::make_shared<c_vehicle_logic_slot_output_bool>(); },
         []
         {
             auto p = std::make_shared<c_vehicle_logic_slot_output_bool>();
             p->editor_connected = 1;
             p->value = true;
             return p;
         },
         "<slot editor_connected=\"1\" value=\"true\"/>", 5,
         [](c_vehicle_logic_slot& p) { return p.as_output_bool()->value; }},
        {"number", [] { return std::make_shared<c_vehicle_logic_slot_output_f32>(); },
         []
         {
             auto p = std::make_shared<c_vehicle_logic_slot_output_f32>();
             p->editor_connected = 2;
             p->value = -1.5f;
             return p;
         },
         "<slot editor_connected=\"2\" value=\"-1.5\"/>", 8,
         [](c_vehicle_logic_slot& p) { return p.as_output_f32()->value == -1.5f; }},
        {"composite", [] { return std::make_shared<c_vehicle_logic_slot_input_composite>(); },
         []
         {
             auto p = std::make_shared<c_vehicle_logic_slot_input_composite>();
             p->editor_connected = 1;
             p->value.bools = 6;
             // Channel i has the two-digit key i + 1, so channel 0 is written as 01 and channel 31
             // as 32. The 30 channels at 0 are left out of the XML but take their four bytes in
             // binary.
             p->value.channels[0] = 1.0f;
             p->value.channels[31] = 2.0f;
             return p;
         },
         "<slot editor_connected=\"1\">\n\t<value bools=\"6\" 01=\"1\" 32=\"2\"/>\n</slot>", 4 + 4 + 128,
         [](c_vehicle_logic_slot& p)
         {
             const auto& v = p.as_input_composite()->value;
             return v.bools == 6 && v.channels[0] == 1.0f && v.channels[31] == 2.0f && v.channels[1] == 0.0f;
         }},
        {"video", [] { return std::make_shared<c_vehicle_logic_slot_output_video>(); },
         []
         {
             auto p = std::make_shared<c_vehicle_logic_slot_output_video>();
             // Here and in the audio row holds_set tests the opposite of the rows above: the value
             // set on the sender must be missing from the port read back, while editor_connected
             // arrives.
             p->editor_connected = 3;
             p->value.count = 5; // not stored
             return p;
         },
         "<slot editor_connected=\"3\"/>", 4,
         [](c_vehicle_logic_slot& p) { return p.as_output_video()->value.count == 0; }},
        {"audio", [] { return std::make_shared<c_vehicle_logic_slot_input_audio>(); },
         []
         {
             auto p = std::make_shared<c_vehicle_logic_slot_input_audio>();
             p->editor_connected = 3;
             p->value.resize(2); // not stored
             return p;
         },
         "<slot editor_connected=\"3\"/>", 4,
         [](c_vehicle_logic_slot& p) { return p.as_input_audio()->value.sample_count() == 0; }},
    };
    for (const record_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto empty = c.make_default();
        EXPECT_EQ(slot_element(write_port(e_archive_mode::xml, *empty)), "<slot/>");
        EXPECT_EQ(write_port(e_archive_mode::binary, *empty).size(), c.binary_size);

        auto set = c.make_set();
        const vx_array<std::uint8_t> xml = write_port(e_archive_mode::xml, *set);
        EXPECT_EQ(slot_element(xml), c.xml_set);
        const vx_array<std::uint8_t> binary = write_port(e_archive_mode::binary, *set);
        EXPECT_EQ(binary.size(), c.binary_size);
        for (const auto& [mode, bytes] :
             {std::pair{e_archive_mode::xml, &xml}, std::pair{e_archive_mode::binary, &binary}})
        {
            auto back = c.make_default();
            read_port(mode, *bytes, *back);
            EXPECT_EQ(back->editor_connected, set->editor_connected);
            EXPECT_TRUE(c.holds_set(*back));
        }
    }
}

TEST(LogicSlotRecord, ReadEdgeCases)
{
    // Bool byte 2 reads false.
    c_vehicle_logic_slot_input_bool on_off;
    on_off.value = true;
    // The length is given because the literal holds zero bytes and would otherwise end after its
    // first byte. Four bytes are editor_connected, low byte first, and the fifth is the bool.
    read_port(e_archive_mode::binary, bytes_of(std::string_view("\x01\x00\x00\x00\x02", 5)), on_off);
    EXPECT_EQ(on_off.editor_connected, 1u);
    EXPECT_FALSE(on_off.value);

    // A cut stream leaves the value unchanged.
    c_vehicle_logic_slot_output_f32 number;
    number.value = 3.0f;
    // Four bytes for editor_connected leave one for a float that needs four. That byte isn't taken
    // as a value, so the 3 stays.
    read_port(e_archive_mode::binary, bytes_of(std::string_view("\x01\x00\x00\x00\x00", 5)), number);
    EXPECT_EQ(number.value, 3.0f);

    // A non-finite number reads as 0, in both modes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string nan_text(8, '\0');
    std::memcpy(nan_text.data() + 4, &nan, 4);
    const vx_array<std::uint8_t> nan_bytes = bytes_of(nan_text);
    read_port(e_archive_mode::binary, nan_bytes, number);
    EXPECT_EQ(number.value, 0.0f);
    // Set again, or the 0 left by the binary read would pass the XML check by itself.
    number.value = 3.0f;
    read_port(e_archive_mode::xml, bytes_of("<slot value=\"inf\"/>"), number);
    EXPECT_EQ(number.value, 0.0f);

    // A composite NaN channel is written as 0; an absent "value" element leaves the composite as
    // it was; an absent key inside it reads 0.
    c_vehicle_logic_slot_output_composite composite;
    // A channel at plain 0 is left out of the XML, but this one does appear, under 05 for index 4,
    // with 0 as its text.
    composite.value.channels[4] = nan;
    EXPECT_NE(slot_element(write_port(e_archive_mode::xml, composite)).find("05=\"0\""), std::string::npos);
    composite.value.channels[4] = 0.0f;
    composite.value.bools = 9;
    composite.value.channels[1] = 4.0f;
    read_port(e_archive_mode::xml, bytes_of("<slot editor_connected=\"1\"/>"), composite);
    EXPECT_EQ(composite.value.bools, 9u);
    EXPECT_EQ(composite.value.channels[1], 4.0f);
    // With the element present the composite is filled anew: 03 sets channel 2, while the 9 in
    // bools and the 4 in channel 1, which have no key, go to 0.
    read_port(e_archive_mode::xml, bytes_of("<slot><value 03=\"2.5\"/></slot>"), composite);
    EXPECT_EQ(composite.value.bools, 0u);
    EXPECT_EQ(composite.value.channels[1], 0.0f);
    EXPECT_EQ(composite.value.channels[2], 2.5f);
}

// serialise_xml() works on a document without an archive and handles both directions: the
// document's constructor argument, true or false, decides whether it writes or reads.
TEST(LogicSlotRecord, XmlOnlyRoutineMatchesTheArchive)
{
    c_vehicle_logic_slot_input_composite port;
    port.editor_connected = 1;
    port.value.channels[9] = 0.5f;
    vx_xml_document document(true);
    vx_xml_node* element = document.append_element(document.root(), "slot");
    port.serialise_xml(document, element);
    EXPECT_NE(document.print().find("<slot editor_connected=\"1\">\n\t<value 10=\"0.5\"/>\n</slot>"),
              std::string::npos);

    vx_xml_document reading(false);
    ASSERT_TRUE(reading.parse_text("<slot editor_connected=\"4\"><value bools=\"1\"/></slot>"));
    c_vehicle_logic_slot_input_composite back;
    back.serialise_xml(reading, vx_xml_document::first_child(reading.root(), "slot"));
    EXPECT_EQ(back.editor_connected, 4u);
    EXPECT_EQ(back.value.bools, 1u);
}

// A number input with its quantity's range holds only values in it, whether a wire, a binary
// record or an XML record brings them; a plain input keeps any finite number.
TEST(LogicSlotRange, EveryWayInKeepsTheRange)
{
    struct range_case
    {
        float low;
        float high;
        float sent;
        float held;
    };
    const float big = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    // An infinity goes to the nearer end of the range, as a finite value outside it does: 5 and
    // inf both become 1. NaN has no nearer end and becomes 0. The last two rows span the whole
    // finite range, where 3e38 is kept and -inf becomes -big.
    const range_case cases[] = {
        {-1.0f, 1.0f, 0.25f, 0.25f},
        {-1.0f, 1.0f, 5.0f, 1.0f},
        {-1.0f, 1.0f, -3e38f, -1.0f},
        {-1.0f, 1.0f, inf, 1.0f},
        {-1.0f, 1.0f, -inf, -1.0f},
        {0.0f, 1.0f, -0.5f, 0.0f},
        {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {-big, big, 3e38f, 3e38f},
        {-big, big, -inf, -big},
    };
    for (const range_case& c : cases)
    {
        c_vehicle_logic_slot_input_f32 wired;
        wired.set_range(c.low, c.high);
        wired.set_f32(c.sent);
        EXPECT_EQ(wired.value, c.held) << c.sent;

        // What a record holds is brought into the range as it is read, in both modes.
        c_vehicle_logic_slot_input_f32 unchecked;
        // This port has no range, so the reader alone applies one. Infinities are cut to the
        // largest finite float, because a non-finite number in a record reads as 0 and not as an
        // end of the range: inf goes out as `big` and comes back as 1. NaN is handled apart, since
        // std::clamp passes it through.
        unchecked.value = std::isnan(c.sent) ? 0.0f : std::clamp(c.sent, -big, big);
        for (const e_archive_mode mode : {e_archive_mode::binary, e_archive_mode::xml})
        {
            c_vehicle_logic_slot_input_f32 read;
            read.set_range(c.low, c.high);
            read_port(mode, write_port(mode, unchecked), read);
            EXPECT_EQ(read.value, std::isnan(c.sent) ? 0.0f : c.held) << c.sent;
        }
    }
    // A range set later takes the value already held into it.
    c_vehicle_logic_slot_input_f32 late;
    late.set_f32(7.0f);
    late.set_range(-1.0f, 1.0f);
    EXPECT_EQ(late.value, 1.0f);
    // Nor does a record written from a value put there directly leave the range.
    late.value = 9.0f;
    // The field holds 9 but the text says 1: the range is applied on writing as well.
    EXPECT_EQ(slot_element(write_port(e_archive_mode::xml, late)), "<slot value=\"1\"/>");
}
