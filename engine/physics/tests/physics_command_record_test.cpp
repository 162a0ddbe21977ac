// Commands a thread queues while a record is bound to it: kept by the record, and queued by the
// scene in the order the records are handed on.

#include "engine/physics/vx_physics_command_record.h"
#include "engine/physics/vx_physics_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Appends its name to a shared list when the scene runs it.
class named_command final : public vx_physics_event
{
public:
    named_command(std::vector<std::string>& ran, std::string name) : m_ran(ran), m_name(std::move(name)) {}
    void execute(vx_physics_scene&) override { m_ran.push_back(m_name); }

private:
    std::vector<std::string>& m_ran;
    std::string m_name;
};

class PhysicsCommandRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.init_world();
        scene.execute_events();
    }
    void push(const std::string& name) { scene.push<named_command>(ran, name); }

    vx_physics_scene scene;
    std::vector<std::string> ran;
};

} // namespace

TEST_F(PhysicsCommandRecord, RecordsMadeOnThreadsRunInTheOrderTheyAreHandedOn)
{
    constexpr int threads = 4;
    constexpr int commands = 50;
    std::vector<vx_physics_command_record> records(threads);
    vx_physics_command_record inner;
    push("before");
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                const vx_physics_command_record::bound_here bound(records[t]);
                for (int i = 0; i < commands; ++i)
                {
                    push(std::to_string(t) + "." + std::to_string(i));
                    // A binding inside another takes the commands until it ends.
                    if (t == 2 && i == 10)
                    {
                        const vx_physics_command_record::bound_here nested(inner);
                        push("inner");
                    }
                }
            });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(vx_physics_command_record::bound(), nullptr) << "this thread bound nothing";
    EXPECT_EQ(scene.events().size(), 1u) << "nothing recorded reaches the queue before it is handed on";
    ASSERT_EQ(inner.size(), 1u);

    const int order[threads] = {3, 1, 0, 2};
    for (const int t : order)
        records[t].hand_on(scene);
    inner.hand_on(scene);
    push("after");
    scene.execute_events();

    std::vector<std::string> expected{"before"};
    for (const int t : order)
    {
        EXPECT_EQ(records[t].size(), 0u) << "a record keeps nothing once handed on";
        for (int i = 0; i < commands; ++i)
            expected.push_back(std::to_string(t) + "." + std::to_string(i));
    }
    expected.push_back("inner");
    expected.push_back("after");
    EXPECT_EQ(ran, expected);
}
