#pragma once
// vehicle_state_file_writer: writes and deletes the state files of unloading vehicles
// ("working_server/vehicles/<id>_state.xml") on its own "vehicle_state" worker, in the order they
// were posted, so that an unload group does not wait for the disk on the tick thread. A load of
// the same id waits until the vehicle's writes are done; destruction waits for every write.
//
// The save task writes the state files of the vehicles loaded when it was taken, on its own
// worker. The two never write one file in an unknown order: the tick thread numbers each write or
// deletion it posts per vehicle, and the save writes a state only while the file's last written
// number is still the one it took with the state (an unload since then wrote a newer state).

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_worker_thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class rate_limited_log;

// The number of the last unload write or deletion carried out per vehicle, shared by the writer's
// worker and the save task.
class vehicle_state_file_gate
{
public:
    // Runs the write when the vehicle's file was last written by the unload numbered `generation`
    // (0: never); false only when the write ran and failed.
    bool write_if_current(std::uint32_t vehicle_id, std::uint64_t generation,
                          const std::function<bool()>& write);
    // Runs the unload's write or deletion numbered `generation` and records it.
    void write_as(std::uint32_t vehicle_id, std::uint64_t generation, const std::function<void()>& write);

private:
    std::mutex m_mutex;
    std::unordered_map<std::uint32_t, std::uint64_t> m_written;
};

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
    // The number of the vehicle's last posted write or deletion (0: none); a save takes it with
    // the state of a loaded vehicle.
    [[nodiscard]] std::uint64_t posted_generation(std::uint32_t vehicle_id) const;
    [[nodiscard]] const std::shared_ptr<vehicle_state_file_gate>& gate() const { return m_gate; }

    class task;

private:
    void post(vx_owned_ptr<task> posted);
    // Drops the tasks that have finished.
    void reap();

    std::vector<vx_owned_ptr<task>> m_tasks;
    std::shared_ptr<vehicle_state_file_gate> m_gate = std::make_shared<vehicle_state_file_gate>();
    // Tick thread only.
    std::unordered_map<std::uint32_t, std::uint64_t> m_posted;
    // Started with the first write; without it (the thread could not start) writes run at once.
    std::optional<vx_worker_thread> m_worker;
    bool m_worker_failed = false;
};
