#pragma once
// A datagram service that hands every call on to another, for test and bench wrappers that
// watch or change only a few of them. Sends written in place go through send() (the base
// default), so a wrapper that watches send() sees every datagram.

#include "net/transport/p2p_datagram_service.h"

#include <cstdint>
#include <span>
#include <string>

class forwarding_p2p_service : public p2p_datagram_service
{
public:
    // `inner` is only stored here, so a wrapper may pass one of its own members.
    explicit forwarding_p2p_service(p2p_datagram_service& inner) : m_forward_to(inner) {}

    void send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to) override
    {
        m_forward_to.send(channel, bytes, to);
    }
    bool read(std::uint32_t channel, transport_datagram& buffer, p2p_peer& from) override
    {
        return m_forward_to.read(channel, buffer, from);
    }
    void read_all(p2p_datagram_sink& sink) override { m_forward_to.read_all(sink); }
    void begin_send_batch() override { m_forward_to.begin_send_batch(); }
    void end_send_batch() override { m_forward_to.end_send_batch(); }
    void close(const p2p_peer& peer) override { m_forward_to.close(peer); }
    void verify(const p2p_peer& peer) override { m_forward_to.verify(peer); }
    void run_callbacks(p2p_service_listener& listener) override { m_forward_to.run_callbacks(listener); }
    [[nodiscard]] std::uint64_t address_key(const p2p_peer& peer) const override
    {
        return m_forward_to.address_key(peer);
    }
    [[nodiscard]] std::string address_text(const p2p_peer& peer) const override
    {
        return m_forward_to.address_text(peer);
    }
    void wait(std::uint32_t ms) override { m_forward_to.wait(ms); }
    void wake() override { m_forward_to.wake(); }

protected:
    p2p_datagram_service& m_forward_to;
};
