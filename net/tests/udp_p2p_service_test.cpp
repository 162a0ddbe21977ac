/*
 * Runs the UDP service over real loopback sockets, from the envelope bytes up to a host with forty
 * clients. udp_world joins one host and its clients and advances them all from a single thread
 * through pump, on the real clock. The UdpBindings tests instead put raw sockets in front of one
 * service whose clock is the fixture's now, so the time rules for bindings can be tested to the
 * millisecond. Datagrams arrive in their own time even on loopback, so tests wait for a condition
 * or a statistics total before they judge. The last tests cover writing datagrams in place, send
 * batches and waking a sleeping wait.
 */
#include "connection_test_support.h"
#include "net/transport/p2p_envelope.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_object_client.h"
#include "net/transport/vx_network_object_host.h"

#include "engine/platform/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Wider than 32 bits, so an id shortened somewhere on its way to the client would not compare
// equal.
constexpr std::uint64_t server_id = 0xABCDEF0012345678ull;

std::vector<std::uint8_t> envelope_bytes(std::uint32_t channel, std::uint64_t sender,
                                         std::uint32_t payload_size)
{
    // The writer needs the room beforehand and returns the size it used, to which the buffer is
    // then cut.
    std::vector<std::uint8_t> out(p2p_envelope_max_size);
    const std::vector<std::uint8_t> payload(payload_size, 0x42);
    out.resize(p2p_envelope_write(out, channel, sender, payload));
    return out;
}

// Each bad row differs from a valid envelope in one respect, so a row that parses points at the
// check that let it through.
TEST(P2pEnvelope, OnlyWellFormedEnvelopesParse)
{
    struct row
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool ok;
    };
    std::vector<row> rows;
    rows.push_back({"valid", envelope_bytes(8, 77, 20), true});
    rows.push_back({"largest", envelope_bytes(8, 77, 1200), true});
    auto short_one = envelope_bytes(8, 77, 20);
    // One byte less than the header plus a token, the shortest content an envelope may have.
    short_one.resize(p2p_envelope_header_size + transport_token_size - 1);
    rows.push_back({"short", short_one, false});
    auto bad_magic = envelope_bytes(8, 77, 20);
    bad_magic[1] = 'X';
    rows.push_back({"bad magic", bad_magic, false});
    auto version = envelope_bytes(8, 77, 20);
    version[2] = 2;
    rows.push_back({"version 2", version, false});
    auto reserved = envelope_bytes(8, 77, 20);
    reserved[3] = 1;
    rows.push_back({"reserved", reserved, false});
    // The largest envelope is 16 + 1200 = 1216 bytes, so a single byte more must be refused.
    auto over_long = envelope_bytes(8, 77, 1200);
    over_long.push_back(0);
    rows.push_back({"1217 bytes", over_long, false});
    for (const row& r : rows)
    {
        p2p_envelope e;
        EXPECT_EQ(p2p_envelope_parse(r.bytes, e), r.ok) << r.what;
        if (r.ok)
        {
            EXPECT_EQ(e.channel, 8u);
            EXPECT_EQ(e.sender, 77u);
        }
    }
    // Fields are little-endian at fixed places.
    const auto b = envelope_bytes(0x01020304, 0x1122334455667788ull, 8);
    // Bytes 0 to 3 hold the magic, version and reserved byte. The channel fills 4 to 7, so
    // 0x01020304 starts with 04 and ends with 01; the sender fills 8 to 15, from 88 to 11.
    EXPECT_EQ(b[0], 'M');
    EXPECT_EQ(b[4], 0x04);
    EXPECT_EQ(b[7], 0x01);
    EXPECT_EQ(b[8], 0x88);
    EXPECT_EQ(b[15], 0x11);
}

struct udp_client
{
    // Declared before object, which is built on it, and so destroyed after it.
    udp_p2p_service service;
    std::unique_ptr<vx_network_object_client> object;
    std::vector<client_transport_event> events;
    // Turns false when the client's update() returns false; pump then stops updating it but still
    // collects its events.
    bool alive = true;
    // Set when the proof datagram has been sent, so that it goes out once.
    bool proven = false;
    [[nodiscard]] bool connected() const
    {
        // Looks at the first event only: a client that reports anything before connected does not
        // count as connected.
        return !events.empty() && events[0].kind == e_client_event::connected;
    }
    [[nodiscard]] std::uint32_t reason() const
    {
        for (const auto& e : events)
            if (e.kind == e_client_event::disconnected)
                return e.reason;
        // Stands for no disconnect seen yet; after one, the first reason wins.
        return 0xFFFFFFFFu;
    }
};

struct udp_world
{
    // The host is built on this service, so the service comes first here and is destroyed after
    // the host.
    udp_p2p_service server;
    std::unique_ptr<vx_network_object_host> host;
    std::vector<host_transport_event> host_events;
    std::vector<std::unique_ptr<udp_client>> clients;

    explicit udp_world(host_settings settings = {})
    {
        // Port 0 lets the system pick a free port, and clients learn it from local_address().
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(server.open({platform::udp_loopback, 0}, server_id));
        host = std::make_unique<vx_network_object_host>(server, transport_default_clock(), settings);
        host->push_command(make_host_command(e_host_command::start_listening));
    }
    udp_client& add_client(std::uint64_t id, std::uint32_t ip = platform::udp_loopback)
    {
        auto c = std::make_unique<udp_client>();
        EXPECT_TRUE(c->service.open({ip, 0}, id));
        // The id 0 given to the connect command below finds the server through this route; the
        // client does not know the server's real id until it is connected.
        c->service.add_route(0, server.local_address());
        c->object = std::make_unique<vx_network_object_client>(c->service, transport_default_clock());
        c->object->push_command(make_client_command(e_client_command::connect, 0));
        clients.push_back(std::move(c));
        // The reference stays good when more clients are added: the vector may move its pointers,
        // but not the clients they own.
        return *clients.back();
    }
    // One pass: the host first, then each client, then a short sleep that gives datagrams time to
    // arrive. Events are moved into the lists and stay there until a test clears them.
    void pump()
    {
        host->update();
        vx_owned_ptr<host_transport_event> he;
        while (host->pop_transport_event(he))
            host_events.push_back(std::move(*he));
        for (auto& c : clients)
        {
            if (c->alive)
                c->alive = c->object->update();
            vx_owned_ptr<client_transport_event> ce;
            while (c->object->pop_transport_event(ce))
                c->events.push_back(std::move(*ce));
            // The proof carries the token received from the server and goes straight through the
            // service, on the client's send channel. It needs the connected state, because the
            // channel and token come from the finished handshake.
            if (!c->proven && c->connected())
            {
                c->proven = true;
                c->service.send(c->object->send_channel(),
                                transport_proof_datagram(c->object->remote_token()),
                                {server_id, udp_p2p_service::key_of(server.local_address())});
            }
        }
        platform::sleep_ms(1);
    }
    template <typename Done>
    bool pump_until(Done done, std::uint32_t max_passes = 3000)
    {
        // done is tested before each pass and once more after the last. Each pass sleeps about a
        // millisecond, so the default limit is some three seconds at the least.
        for (std::uint32_t i = 0; i < max_passes; ++i)
        {
            if (done())
                return true;
            pump();
        }
        return done();
    }
};

TEST(UdpP2pService, HostAndThreeClientsOverLoopback)
{
    udp_world w;
    // Each client is connected before the next one is added, so peer numbers follow this order:
    // peer 1 is id 101 and peer 2 is clients[1].
    for (std::uint64_t id : {101u, 102u, 103u})
    {
        udp_client& c = w.add_client(id);
        ASSERT_TRUE(w.pump_until([&] { return c.connected(); }));
        EXPECT_EQ(c.events[0].server_id, server_id);
    }
    // The client's connected event is not taken as proof of the host's state; the host's own count
    // is awaited.
    ASSERT_TRUE(w.pump_until([&] { return w.host->connection_count() == 3; }));
    const auto* first = w.host->find_connection(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->remote.id, 101u);
    EXPECT_EQ(first->receive_channel, 8);
    EXPECT_EQ(first->send_channel, 9);

    auto block = [](std::uint32_t n, std::uint8_t seed)
    {
        vx_array<std::uint8_t> b(n);
        for (std::uint32_t i = 0; i < n; ++i)
            b.at(i) = static_cast<std::uint8_t>(seed + i);
        return b;
    };
    w.host->send_to_peer(1, block(100, 1), 0);
    w.host->send_to_peer(1, block(40000, 2), 1);
    w.clients[0]->object->queue_send(block(3000, 3), 1);
    w.clients[2]->object->queue_send(block(50, 4), 0);
    // Messages travel both ways at once, two towards client 0 and two towards the host, and the
    // wait ends only when all four are there.
    ASSERT_TRUE(w.pump_until(
        [&]
        {
            std::uint32_t to_client = 0;
            for (const auto& e : w.clients[0]->events)
                to_client += e.kind == e_client_event::message ? 1 : 0;
            std::uint32_t to_host = 0;
            for (const auto& e : w.host_events)
                to_host += e.kind == e_host_event::message ? 1 : 0;
            return to_client == 2 && to_host == 2;
        }));
    // Event 0 is the connected event, so the messages follow at 1 and 2.
    EXPECT_EQ(w.clients[0]->events[1].data.size(), 100u);
    EXPECT_EQ(w.clients[0]->events[2].data.size(), 40000u);
    // The bytes wrap at 256: 2 + 39999 = 40001, which leaves 65. The last byte being right shows
    // that the tail of the long block arrived in its place.
    EXPECT_EQ(w.clients[0]->events[2].data.at(39999), static_cast<std::uint8_t>(2 + 39999));

    // Ends one connection from each side. The two reasons must differ, and the third client's
    // connection must remain.
    w.host->disconnect_peer(2, false);
    w.clients[0]->object->request_disconnect();
    ASSERT_TRUE(w.pump_until([&] { return !w.clients[0]->alive && !w.clients[1]->alive; }));
    EXPECT_EQ(w.clients[0]->reason(), client_reason_closed);
    EXPECT_EQ(w.clients[1]->reason(), client_reason_server_disconnected);
    ASSERT_TRUE(w.pump_until([&] { return w.host->connection_count() == 1; }));
}

TEST(UdpP2pService, DropsBadEnvelopesAndForeignIds)
{
    udp_world w;
    udp_client& c = w.add_client(201);
    ASSERT_TRUE(w.pump_until([&] { return c.connected(); }));

    platform::udp_socket raw;
    ASSERT_TRUE(raw.open({platform::udp_loopback, 0}));
    const auto to = w.server.local_address();
    // A valid envelope with one byte replaced: 0 is in the magic, 2 the version, 3 the reserved
    // byte.
    auto bad = [](std::size_t at, std::uint8_t value)
    {
        auto b = envelope_bytes(0, 555, 30);
        b[at] = value;
        return b;
    };
    auto over_long = envelope_bytes(0, 555, 1200);
    over_long.push_back(1);
    const std::vector<std::vector<std::uint8_t>> broken = {
        std::vector<std::uint8_t>(10, 'M'), bad(0, 'X'), bad(2, 2), bad(3, 1), over_long,
    };
    // The connected client has already moved the counters, so only the differences from here on
    // are compared.
    const udp_service_statistics before = w.server.statistics();
    for (const auto& b : broken)
        raw.send_to(to, b);
    // The server's own id, a new id, then another id from that address.
    raw.send_to(to, envelope_bytes(0, server_id, 30));
    // Of these three datagrams this one alone binds. The server's own id is dropped, and 557 below
    // is dropped because this address now belongs to 556, which makes the two binding drops
    // awaited next.
    raw.send_to(to, envelope_bytes(0, 556, 30));
    raw.send_to(to, envelope_bytes(0, 557, 30));
    ASSERT_TRUE(w.pump_until(
        [&]
        {
            const auto s = w.server.statistics();
            return s.dropped_envelope - before.dropped_envelope == broken.size() &&
                   s.dropped_binding - before.dropped_binding == 2;
        },
        1000));
    p2p_peer bound;
    ASSERT_TRUE(w.server.bound_peer(556, bound));
    EXPECT_EQ(bound.address, udp_p2p_service::key_of(raw.local_address()));
    // Id 556 holds a binding but never shook hands, so the only connection is still the real
    // client's.
    EXPECT_EQ(w.host->connection_count(), 1u);
    EXPECT_TRUE(c.alive);
}

// Keeps the ids in the order the callbacks name them, so a test can compare whole histories.
class failure_log final : public p2p_service_listener
{
public:
    void on_p2p_session_request(const p2p_peer& peer) override { requests.push_back(peer.id); }
    void on_p2p_session_connect_fail(const p2p_peer& peer) override { failures.push_back(peer.id); }
    std::vector<std::uint64_t> requests;
    std::vector<std::uint64_t> failures;
};

// Sends from a raw socket (on any 127.x.y.z address, standing in for distinct hosts) and lets
// the service take in what has arrived.
struct raw_sender
{
    platform::udp_socket socket;
    // Port 0 gives every sender a port of its own, so two senders on one IP are still two
    // addresses.
    explicit raw_sender(std::uint32_t ip = platform::udp_loopback) { EXPECT_TRUE(socket.open({ip, 0})); }
    void send(udp_p2p_service& to, std::uint32_t channel, std::uint64_t sender, std::uint32_t count = 1)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            socket.send_to(to.local_address(), envelope_bytes(channel, sender, 20));
    }
    // The peer the service should report for a datagram this socket sent under id.
    [[nodiscard]] p2p_peer as(std::uint64_t id) const
    {
        return {id, udp_p2p_service::key_of(socket.local_address())};
    }
};

// Waits until the service has accounted for expected_total datagrams, delivered or dropped,
// counted from its opening; callers therefore pass a running total. After 1000 rounds it gives up
// without a failure, and the checks that follow show what is missing.
void settle(udp_p2p_service& service, std::uint64_t expected_total)
{
    transport_datagram buffer;
    p2p_peer sender;
    for (int i = 0; i < 1000; ++i)
    {
        // All four counters are added up because a datagram that is dropped still shows that it
        // arrived.
        const auto s = service.statistics();
        if (s.received + s.dropped_binding + s.dropped_envelope + s.dropped_queue >= expected_total)
            return;
        (void)service.read(1000, buffer, sender); // drains the socket only
        platform::sleep_ms(1);
    }
}

// What the service delivers on channel 0, by sender.
std::vector<p2p_peer> read_all(udp_p2p_service& service)
{
    std::vector<p2p_peer> out;
    transport_datagram buffer;
    p2p_peer from;
    // Empties the channel, so a second call sees only what came since. Tests also call this for
    // its side effect alone: reading is what keeps the channel counted as read.
    while (service.read(0, buffer, from))
        out.push_back(from);
    return out;
}

// Small limits make a full table cheap to reach: 8 bindings in all and 4 for one IP. The other
// limits keep their defaults.
struct UdpBindings : ::testing::Test
{
    // The service's only clock, moved by hand. It is declared before the service, whose clock
    // function reads it through this.
    std::uint32_t now = 5000;
    udp_p2p_service service{[this] { return now; }, {.bindings = 8, .bindings_per_ip = 4}};
    // Running total of datagrams sent, as settle wants it.
    std::uint64_t sent = 0;

    void SetUp() override
    {
        ASSERT_TRUE(service.open({platform::udp_loopback, 0}, server_id));
        (void)read_all(service); // channel 0 is read
    }
    void send(raw_sender& from, std::uint64_t id)
    {
        // Waiting after each datagram fixes the order and the time at which the service sees it.
        // Without that, datagrams from two sockets could be taken in the other way round, or after
        // now has moved on.
        from.send(service, 0, id);
        settle(service, ++sent);
    }
};

TEST_F(UdpBindings, FullTableStillAdmitsANewcomer)
{
    // One host fills its share, others fill the table; every address is a one-off.
    std::vector<std::unique_ptr<raw_sender>> flood;
    for (std::uint32_t i = 0; i < 12; ++i)
    {
        flood.push_back(std::make_unique<raw_sender>(0x7F000100u + (i < 6 ? 1 : i)));
        send(*flood.back(), 1000 + i);
        // Gives the bindings different ages.
        now += 10;
    }
    EXPECT_EQ(service.binding_count(), 8u);
    raw_sender player(0x7F000200u);
    const udp_service_statistics before = service.statistics();
    send(player, 42);
    // The newcomer was not dropped, and the count below is still at most 8, so an older binding
    // made room.
    EXPECT_EQ(service.statistics().dropped_binding, before.dropped_binding);
    p2p_peer bound;
    ASSERT_TRUE(service.bound_peer(42, bound));
    EXPECT_EQ(bound, player.as(42));
    EXPECT_LE(service.binding_count(), 8u);
}

TEST_F(UdpBindings, TentativeClaimOnAnIdDoesNotBlockItsOwner)
{
    raw_sender thief(0x7F000301u);
    raw_sender owner(0x7F000302u);
    send(thief, 77);
    send(owner, 77);
    // Before either is verified, both addresses may speak for id 77, and the service reports each
    // with its own address.
    const std::vector<p2p_peer> both = read_all(service);
    EXPECT_EQ(both, (std::vector<p2p_peer>{thief.as(77), owner.as(77)}));

    // Once the owner's ticket verifies, only the owner speaks for the id.
    service.verify(owner.as(77));
    // The thief sends first again, so being early gains it nothing now.
    send(thief, 77);
    send(owner, 77);
    EXPECT_EQ(read_all(service), (std::vector<p2p_peer>{owner.as(77)}));
}

TEST_F(UdpBindings, VerifiedBindingIsNeverEvicted)
{
    // The verified binding is the oldest of 21 that compete for 8 places, which would make it the
    // first to go if age alone decided.
    raw_sender owner(0x7F000401u);
    send(owner, 5);
    service.verify(owner.as(5));
    std::vector<std::unique_ptr<raw_sender>> flood;
    for (std::uint32_t i = 0; i < 20; ++i)
    {
        // A different IP each time, so the share of one IP does not hold the flood back and the
        // whole table comes under pressure.
        flood.push_back(std::make_unique<raw_sender>(0x7F000410u + i));
        send(*flood.back(), 2000 + i);
    }
    p2p_peer bound;
    ASSERT_TRUE(service.bound_peer(5, bound));
    EXPECT_EQ(bound, owner.as(5));
}

TEST_F(UdpBindings, VerifiedBindingQuietForAWhileLetsItsPlayerBackFromANewAddress)
{
    raw_sender old_place(0x7F000701u);
    raw_sender new_place(0x7F000702u);
    // The fixture sets only the two binding counts, so the default quiet time is the one in force.
    const std::uint32_t quiet = udp_service_limits{}.verified_quiet_ms;
    send(old_place, 90);
    service.verify(old_place.as(90));
    (void)read_all(service);

    // While the old address is heard from, nobody else speaks for the id. (Each read keeps
    // channel 0 read.)
    now += quiet - 1;
    (void)read_all(service);
    // One millisecond short of the quiet time, the new address is refused. The old address then
    // speaks, which starts its quiet time again.
    send(new_place, 90);
    send(old_place, 90);
    EXPECT_EQ(read_all(service), (std::vector<p2p_peer>{old_place.as(90)}));
    // Nearly two quiet times have passed since the first datagram, but only quiet - 1 since the
    // last one from the old address, and that is what counts.
    now += quiet - 1;
    (void)read_all(service);
    send(new_place, 90);
    EXPECT_TRUE(read_all(service).empty());

    // Quiet that long, it may be its player back from elsewhere: let in, but only a ticket that
    // verifies there ends the old binding.
    now += 1;
    (void)read_all(service);
    // Exactly the quiet time now: the limit itself already lets the new address in.
    send(new_place, 90);
    EXPECT_EQ(read_all(service), (std::vector<p2p_peer>{new_place.as(90)}));
    p2p_peer bound;
    ASSERT_TRUE(service.bound_peer(90, bound));
    // Being let in is not yet owning the id: until the new address is verified, the id still
    // resolves to the old one.
    EXPECT_EQ(bound, old_place.as(90));
    service.verify(new_place.as(90));
    // The roles are now reversed: the old address sends first and is dropped.
    send(old_place, 90);
    send(new_place, 90);
    EXPECT_EQ(read_all(service), (std::vector<p2p_peer>{new_place.as(90)}));
}

TEST_F(UdpBindings, TentativeBindingsEndAfter30SAndVerifiedOnesAfter120SIdle)
{
    raw_sender tentative(0x7F000501u);
    raw_sender verified(0x7F000502u);
    send(tentative, 300);
    send(verified, 301);
    service.verify(verified.as(301));
    (void)read_all(service);

    // One millisecond past the tentative lifetime. The datagram below keeps 301 in use and also
    // makes the service look at its table at the new time.
    now += udp_p2p_service::tentative_binding_ms + 1;
    send(verified, 301);
    p2p_peer bound;
    EXPECT_FALSE(service.bound_peer(300, bound));
    ASSERT_TRUE(service.bound_peer(301, bound));

    // Counted from the verified peer's last datagram, not from its verification.
    now += udp_p2p_service::binding_idle_ms + 1;
    (void)read_all(service);
    raw_sender other(0x7F000503u);
    send(other, 301); // the id is free again
    ASSERT_TRUE(service.bound_peer(301, bound));
    EXPECT_EQ(bound, other.as(301));
    failure_log log;
    service.run_callbacks(log);
    // Callbacks wait until they are run, so a log made at the end still sees the whole story. 301
    // is requested twice, once for each address that held it.
    EXPECT_EQ(log.requests, (std::vector<std::uint64_t>{300, 301, 301}));
    // The verified binding that idled out is reported as failed; the tentative one for 300 ended
    // without a report.
    EXPECT_EQ(log.failures, (std::vector<std::uint64_t>{301}));
}

// A binding that ended (its session closed, or evicted for a newcomer of its address) is
// forgotten at once: the address's next datagram binds it afresh to the id it carries, and the
// old id no longer speaks from there.
TEST_F(UdpBindings, AddressWhoseBindingEndedBindsAfreshToItsNextId)
{
    for (const bool evict : {false, true})
    {
        SCOPED_TRACE(evict ? "evicted" : "closed");
        // Each way of ending gets its own IP, so bindings from one pass do not count towards the
        // share in the other.
        const std::uint32_t ip = evict ? 0x7F000601u : 0x7F000602u;
        raw_sender first(ip);
        send(first, 10);
        send(first, 10);
        EXPECT_EQ(read_all(service), (std::vector<p2p_peer>{first.as(10), first.as(10)}));
        std::vector<std::unique_ptr<raw_sender>> newcomers;
        if (evict)
        {
            // The address's share is 4: the fifth binding of its IP ends the oldest.
            for (std::uint32_t i = 0; i < 4; ++i)
            {
                // Makes the first sender's binding strictly the oldest, and so the one that goes
                // when the fourth newcomer arrives.
                now += 10;
                newcomers.push_back(std::make_unique<raw_sender>(ip));
                send(*newcomers.back(), 20 + i);
            }
            (void)read_all(service);
        }
        else
        {
            service.close(first.as(10));
        }
        now += 10;
        // The address now carries id 11 and is bound to it. The datagram for 10 that follows comes
        // from an address that belongs to 11 and is dropped.
        send(first, 11);
        send(first, 10);
        EXPECT_EQ(read_all(service), (std::vector<p2p_peer>{first.as(11)}));
        service.close(first.as(11));
    }
}

// A port handed to another player: a tentative binding that outlived its connection (a late
// datagram after the close made it) keeps another id out only while its address still speaks;
// once it has been quiet for a while the next id takes the address. A verified binding, or a
// tentative one still in use, is never taken over.
TEST_F(UdpBindings, AQuietTentativeBindingGivesWayToTheNextIdOfItsAddress)
{
    struct row
    {
        const char* name;
        std::uint32_t quiet_ms;
        bool verified;
        bool taken_over;
    };
    // The first two rows sit on either side of the limit: at tentative_quiet_ms - 1 the old id
    // keeps the address, at tentative_quiet_ms it loses it. The third shows that even twice the
    // time does not move a verified binding.
    const row rows[] = {
        {"speaking", udp_p2p_service::tentative_quiet_ms - 1, false, false},
        {"quiet", udp_p2p_service::tentative_quiet_ms, false, true},
        {"verified and quiet", udp_p2p_service::tentative_quiet_ms * 2, true, false},
    };
    std::uint32_t ip = 0x7F000701u;
    std::uint64_t id = 500;
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        raw_sender port(ip++);
        // Fresh ids and a fresh IP for each row, so no row meets bindings of an earlier one.
        const std::uint64_t old_id = id++;
        const std::uint64_t new_id = id++;
        send(port, old_id);
        if (r.verified)
            service.verify(port.as(old_id));
        (void)read_all(service);
        now += r.quiet_ms;
        (void)read_all(service); // channel 0 is still read
        // The new id must go first: a datagram from the old id would end the quiet spell before
        // the new id was judged. Exactly one of the two gets through in each row.
        send(port, new_id);
        send(port, old_id);
        const std::vector<p2p_peer> expected =
            r.taken_over ? std::vector<p2p_peer>{port.as(new_id)} : std::vector<p2p_peer>{port.as(old_id)};
        EXPECT_EQ(read_all(service), expected);
        p2p_peer bound;
        EXPECT_EQ(service.bound_peer(new_id, bound), r.taken_over);
        // Closes whichever id holds the address at the end of the row.
        service.close(port.as(r.taken_over ? new_id : old_id));
    }
}

TEST(UdpP2pService, ReceiveQueuesAreBoundedAndUnreadChannelsDropped)
{
    udp_p2p_service service;
    ASSERT_TRUE(service.open({platform::udp_loopback, 0}, server_id));
    transport_datagram buffer;
    p2p_peer sender;
    (void)service.read(0, buffer, sender);
    raw_sender raw;
    // Forty more than a queue holds. The single read above has already marked channel 0 as read,
    // so its datagrams are queued and not dropped as unwanted.
    const std::uint32_t sent = udp_p2p_service::queue_limit + 40;
    raw.send(service, 0, 400, sent);
    raw.send(service, 50, 400, 5); // nobody reads channel 50
    // Its reads are on channel 1000, so the queue of channel 0 stays full for the count below.
    settle(service, sent + 5);
    std::uint32_t read = 0;
    while (service.read(0, buffer, sender))
        ++read;
    EXPECT_EQ(read, udp_p2p_service::queue_limit);
    // The 40 that did not fit and the 5 for the unread channel share one counter: 45 in all.
    EXPECT_EQ(service.statistics().dropped_queue, sent - udp_p2p_service::queue_limit + 5);
}

} // namespace

TEST(UdpP2pService, OneBatchReadDeliversEachDatagramToItsOwnConnectionOnce)
{
    // Forty clients on one address, three datagrams each: more than one batch of the socket,
    // all taken in by a single pass of the host. The address's connect requests are not rate
    // limited here: at the default 8 a second the last clients would connect only after about
    // three seconds, as long as the pumping lasts.
    constexpr std::uint32_t client_count = 40;
    constexpr std::uint32_t per_client = 3;
    udp_world w({.max_per_address = 64,
                 .connect_requests_per_second = 64,
                 .connect_request_burst = 64,
                 .max_unadmitted_per_address = 64});
    for (std::uint32_t i = 0; i < client_count; ++i)
    {
        w.add_client(200 + i);
    }
    ASSERT_TRUE(w.pump_until([&] { return w.host->connection_count() == client_count; }));
    // The clients were added without waiting for each other, so peer numbers need not follow their
    // order. The remote id, 200 plus the client's index, tells which is which.
    std::map<std::uint16_t, std::uint32_t> client_of_peer;
    for (const host_transport_event& e : w.host_events)
    {
        if (e.kind == e_host_event::connected)
        {
            client_of_peer[e.peer_id] = static_cast<std::uint32_t>(e.remote_id - 200);
        }
    }
    ASSERT_EQ(client_of_peer.size(), client_count);
    w.host_events.clear();

    for (std::uint32_t n = 0; n < per_client; ++n)
    {
        for (std::uint32_t i = 0; i < client_count; ++i)
        {
            vx_array<std::uint8_t> block(2);
            // The first byte names the client and the second the message's turn, which is enough
            // to spot a datagram given to the wrong connection, lost, repeated or out of order.
            block.at(0) = static_cast<std::uint8_t>(i);
            block.at(1) = static_cast<std::uint8_t>(n);
            w.clients[i]->object->queue_send(std::move(block), 1);
            // One pass per message: each leaves in a datagram of its own.
            w.clients[i]->object->update();
        }
    }
    // Lets everything reach the server's socket first, as the host gets a single pass to take it
    // in.
    platform::sleep_ms(50);
    const std::uint64_t received_before = w.server.statistics().received;
    w.host->update();
    // At least 120, not exactly: the clients may have sent other datagrams as well.
    EXPECT_GE(w.server.statistics().received - received_before, client_count * per_client);

    std::map<std::uint16_t, std::vector<std::uint32_t>> sequence_of_peer;
    vx_owned_ptr<host_transport_event> he;
    while (w.host->pop_transport_event(he))
    {
        if (he->kind != e_host_event::message)
        {
            continue;
        }
        ASSERT_EQ(he->data.size(), 2u);
        // A block handed to another connection would carry a different client's index than the
        // peer it is reported for.
        EXPECT_EQ(he->data.at(0), client_of_peer.at(he->peer_id)) << "peer " << he->peer_id;
        sequence_of_peer[he->peer_id].push_back(he->data.at(1));
    }
    EXPECT_EQ(sequence_of_peer.size(), client_count);
    for (const auto& [peer, sequence] : sequence_of_peer)
    {
        // Comparing the whole list catches a repeat as well as a gap or a swap.
        EXPECT_EQ(sequence, (std::vector<std::uint32_t>{0, 1, 2})) << "peer " << peer;
    }
}

TEST(UdpP2pService, DatagramArrivingAfterAWaitThatFoundNothingIsReadOnTheNextPass)
{
    udp_world w;
    udp_client& c = w.add_client(300);
    ASSERT_TRUE(w.pump_until([&] { return w.host->connection_count() == 1; }));
    w.host_events.clear();
    // Takes in what is left of the handshake, so that the wait below can find the socket empty.
    w.host->update();
    // Nothing waits: the wait ends empty and the next pass leaves the socket alone.
    w.server.wait(1);
    vx_array<std::uint8_t> block(3);
    block.at(0) = 7;
    c.object->queue_send(std::move(block), 1);
    c.object->update();
    platform::sleep_ms(20);
    // Whichever pass takes it, the message comes exactly once.
    for (std::uint32_t pass = 0; pass < 3; ++pass)
    {
        // The wait comes after the update, so a datagram it finds is read by the next pass; the
        // extra update after the loop does that for the last wait.
        w.host->update();
        w.server.wait(100);
    }
    w.host->update();
    std::uint32_t messages = 0;
    vx_owned_ptr<host_transport_event> he;
    while (w.host->pop_transport_event(he))
    {
        messages += he->kind == e_host_event::message ? 1 : 0;
    }
    // Zero would mean that the empty wait hid the datagram, two that it was delivered twice.
    EXPECT_EQ(messages, 1u);
}

namespace
{

// `length` bytes counting up from `seed`.
std::vector<std::uint8_t> pattern_bytes(std::uint32_t length, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; ++i)
    {
        // Wraps at 256, so neighbouring seeds still give different bytes at every position.
        bytes[i] = static_cast<std::uint8_t>(seed + i);
    }
    return bytes;
}

// Writes pattern_bytes(length, seed) and counts its calls.
class pattern_writer final : public p2p_datagram_writer
{
public:
    pattern_writer(std::uint32_t length, std::uint32_t seed) : m_length(length), m_seed(seed) {}
    std::uint32_t write(std::span<std::uint8_t> out) override
    {
        ++calls;
        // The writer must be offered a full datagram's room, however little it goes on to write.
        EXPECT_EQ(out.size(), transport_datagram_size);
        const std::vector<std::uint8_t> bytes = pattern_bytes(m_length, m_seed);
        std::copy(bytes.begin(), bytes.end(), out.begin());
        // The number of bytes used; with a length of 0 the service has nothing to send.
        return m_length;
    }
    std::uint32_t calls = 0;

private:
    std::uint32_t m_length;
    std::uint32_t m_seed;
};

// The next datagram the socket receives within a second; empty when none comes.
std::vector<std::uint8_t> receive_raw(platform::udp_socket& socket)
{
    // One byte more than the largest envelope, so a datagram that is too long shows its extra byte
    // and is not cut to a size that looks right.
    std::vector<std::uint8_t> bytes(p2p_envelope_max_size + 1);
    platform::udp_address from;
    if (!socket.wait_readable(1000))
    {
        return {};
    }
    const std::ptrdiff_t size = socket.receive(bytes, from);
    // A failed receive gives a negative size, which becomes an empty result.
    bytes.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return bytes;
}

} // namespace

// A datagram written in place, inside a send batch or outside one, leaves byte for byte as
// send() sends the same bytes, in the order written, also when it takes several batches.
TEST(UdpP2pService, DatagramsWrittenInPlaceLeaveAsSendWouldSendThem)
{
    const struct
    {
        const char* name;
        bool batch;
        std::uint32_t count;
        std::uint32_t length;
    } cases[] = {
        {"one outside a batch", false, 1, 40},
        {"largest outside a batch", false, 1, transport_datagram_size},
        {"few in a batch", true, 3, 100},
        {"more than one batch holds", true, udp_p2p_service::batch_size + 10, transport_datagram_size},
        {"smallest in a batch", true, 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new service for each case, so its sent counter starts at zero.
        udp_p2p_service service;
        ASSERT_TRUE(service.open({platform::udp_loopback, 0}, 0x77));
        platform::udp_socket peer;
        ASSERT_TRUE(peer.open({platform::udp_loopback, 0}));
        // Nothing is read until every datagram has been sent, so the receiving socket must be able
        // to hold them all.
        peer.set_buffer_sizes(4u << 20);
        const p2p_peer to{0x99, udp_p2p_service::key_of(peer.local_address())};
        if (c.batch)
        {
            service.begin_send_batch();
        }
        for (std::uint32_t i = 0; i < c.count; ++i)
        {
            // The index is the seed, so each datagram has its own bytes and a change of order
            // shows.
            pattern_writer writer(c.length, i);
            // The result counts the writer's bytes without the envelope header.
            EXPECT_EQ(service.send_written(12, to, writer), c.length);
            EXPECT_EQ(writer.calls, 1u);
        }
        if (c.batch)
        {
            service.end_send_batch();
        }
        for (std::uint32_t i = 0; i < c.count; ++i)
        {
            std::vector<std::uint8_t> expected(p2p_envelope_max_size);
            // The envelope is built apart from the service, with the service's own id 0x77 as
            // sender, and the comparison covers the header too.
            expected.resize(p2p_envelope_write(expected, 12, 0x77, pattern_bytes(c.length, i)));
            ASSERT_EQ(receive_raw(peer), expected) << "datagram " << i;
        }
        EXPECT_EQ(service.statistics().sent, c.count);
    }
}

// A writer that writes nothing sends nothing; a datagram to a peer with no known address is
// written (its packets count as sent) and lost, as send() loses it.
TEST(UdpP2pService, WrittenDatagramWithNothingOrNowhereToGoIsNotSent)
{
    udp_p2p_service service;
    ASSERT_TRUE(service.open({platform::udp_loopback, 0}, 0x77));
    platform::udp_socket peer;
    ASSERT_TRUE(peer.open({platform::udp_loopback, 0}));
    const p2p_peer to{0x99, udp_p2p_service::key_of(peer.local_address())};
    for (const bool batch : {false, true})
    {
        SCOPED_TRACE(batch ? "in a batch" : "outside a batch");
        if (batch)
        {
            service.begin_send_batch();
        }
        pattern_writer nothing(0, 0);
        EXPECT_EQ(service.send_written(12, to, nothing), 0u);
        pattern_writer nowhere(30, 0);
        // No address is known for this peer. The writer still runs once and its 30 bytes are
        // returned, although nothing leaves.
        EXPECT_EQ(service.send_written(12, {0x55, 0}, nowhere), 30u);
        EXPECT_EQ(nowhere.calls, 1u);
        if (batch)
        {
            service.end_send_batch();
        }
        // Waits a little so that a datagram sent by mistake has time to arrive.
        EXPECT_FALSE(peer.wait_readable(50));
        EXPECT_EQ(service.statistics().sent, 0u);
    }
}

TEST(UdpP2pService, WakeSignalIsWrittenOnceWhileTheWaiterSleepsAndNeverWhileItIsAwake)
{
    udp_p2p_service service;
    ASSERT_TRUE(service.open({platform::udp_loopback, 0}, 0x77));
    // Awake: many wakes only mark work, and the next wait returns at once.
    for (int i = 0; i < 100; ++i)
        service.wake();
    // No one was asleep, so none of the hundred wakes had to write the signal.
    EXPECT_EQ(service.wake_writes(), 0u);
    auto start = std::chrono::steady_clock::now();
    service.wait(5000);
    // Half the wait's time is a wide margin: it tells returning at once from sleeping the full
    // five seconds, even on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));

    // Asleep: the first of many wakes writes the signal and ends the sleep; the rest write nothing.
    std::thread waker(
        [&]
        {
            // Gives the main thread time to fall asleep in wait, so that the first wake finds it
            // sleeping.
            platform::sleep_ms(50);
            for (int i = 0; i < 100; ++i)
                service.wake();
        });
    start = std::chrono::steady_clock::now();
    service.wait(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // The count is final only when the waker has made all its calls.
    waker.join();
    EXPECT_EQ(service.wake_writes(), 1u);
    // Wakes that came after the sleep ended are taken by one wait that does not sleep.
    service.wait(0);
    // Nothing marked since: the wait sleeps its time.
    start = std::chrono::steady_clock::now();
    service.wait(30);
    // Five milliseconds less than asked for, which allows for coarse timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}
