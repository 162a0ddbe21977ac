#pragma once
// vehicle_state_file_writer: writes and deletes the state files of unloading vehicles
// ("working_server/vehicles/<id>_state.xml") on its own "vehicle_state" worker, in the order they
// were posted, so that an unload group does not wait for the disk on the tick thread. A load of
// the same id waits until the vehicle's writes are done; destruction waits for every write.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_worker_thread.h"

#include <cstdint>
#include <optional>
#include <vector>

class rate_limited_log;

class vehicle_state_file_writer
{
public:
    vehicle_state_file_writer();
    vehicle_state_file_writer(const vehicle_state_file_writer&) = delete;
    vehicle_state_file_writer& operator=(const vehicle_state_file_writer&) = delete;
    ~vehicle_state_file_writer();

    // Writes the text as the vehicle's state file through the atomic writer; a failed write is
    // logged with the file and the system error.
    void write(vx_fair_mutex& file_lock, std::uint32_t vehicle_id, vx_array<std::uint8_t> text,
               rate_limited_log* log);
    // Deletes the vehicle's state file.
    void remove(vx_fair_mutex& file_lock, std::uint32_t vehicle_id);
    // A write or deletion of the vehicle's state file is queued or running.
    [[nodiscard]] bool is_pending(std::uint32_t vehicle_id);
    // Waits for the vehicle's writes and deletions.
    void wait(std::uint32_t vehicle_id);
    // Waits for every write and deletion.
    void wait_all();

    class task;

private:
    void post(vx_owned_ptr<task> posted);
    // Drops the tasks that have finished.
    void reap();

    std::vector<vx_owned_ptr<task>> m_tasks;
    // Started with the first write; without it (the thread could not start) writes run at once.
    std::optional<vx_worker_thread> m_worker;
    bool m_worker_failed = false;
};
