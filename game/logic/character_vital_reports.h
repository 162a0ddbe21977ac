#pragma once
// character_vital_reports: where the vital step's health syncs and going-down notices go. The
// step never reaches the request work or the peers itself: the authority's reports go to every
// joined peer as events, a client's to the server as requests.

#include "game/logic/character_vitals.h"

class c_object_record;
class c_logic_peer_session;
class c_logic_world;
class c_server_request_work;

class character_vital_reports
{
public:
    virtual void report_health(const c_object_record& record, const character_health_fields& fields) = 0;
    virtual void report_dead(const c_object_record& record) = 0;

protected:
    ~character_vital_reports() = default;
};

// The authority's: event 100 (the health) and event 97 (the death) to every joined peer, the
// server's own client included.
class peer_vital_reports final : public character_vital_reports
{
public:
    explicit peer_vital_reports(c_logic_peer_session& session) : m_session(session) {}
    void report_health(const c_object_record& record, const character_health_fields& fields) override;
    void report_dead(const c_object_record& record) override;

private:
    c_logic_peer_session& m_session;
};

// The authority's through its request work: the path of the players' own reports, so every
// peer hears of a character's health and death alike.
class work_vital_reports final : public character_vital_reports
{
public:
    explicit work_vital_reports(c_server_request_work& work) : m_work(work) {}
    void report_health(const c_object_record& record, const character_health_fields& fields) override;
    void report_dead(const c_object_record& record) override;

private:
    c_server_request_work& m_work;
};

// A client's: requests 55 (the health) and 53 (the death) on its outgoing queue.
class request_vital_reports final : public character_vital_reports
{
public:
    explicit request_vital_reports(c_logic_world& world) : m_world(world) {}
    void report_health(const c_object_record& record, const character_health_fields& fields) override;
    void report_dead(const c_object_record& record) override;

private:
    c_logic_world& m_world;
};
