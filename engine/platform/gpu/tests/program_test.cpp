/*
 * Checks the way from shader stage files on disk to a linked GL program, with gl_recorder
 * answering in place of a driver. Some tests call compose_source directly and compare the finished
 * text; others go through the manager. There, create_program only registers a program, the add_
 * calls fill its tables, and load_pending then reads, compiles, links and looks up locations, so
 * tables and recorder settings must be in place before it. The recorder's call list keeps growing,
 * so a test that looks at a later step clears the list first.
 */
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_program.h"

#include "gl_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// Each test gets a fresh folder; stage paths are given with location kind 2 (used as they are).
class ShaderProgram : public ::testing::Test
{
protected:
    // The process id and the test name together keep tests that run side by side out of each
    // other's files. Only graphics/shaders is made here; a stream does not create folders, so a
    // test that writes elsewhere has to make its own.
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() /
                 ("mv_shaders_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root / "graphics/shaders");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Replaces a file that already exists, which is how a test edits a shader between two loads.
    // Binary mode keeps "\r" and "\n" as given, and the temporary stream closes at the end of the
    // statement, so the text is on disk before the next line runs.
    void put(const std::string& relative, const std::string& text) const
    {
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    [[nodiscard]] vx_string path(const std::string& relative) const
    {
        return vx_string((m_root / relative).string().c_str());
    }
    [[nodiscard]] std::string compose(const std::string& relative,
                                      const vx_ring_array<vx_shader_define>& defines = {}) const
    {
        vx_string source;
        vx_fair_mutex lock;
        // compose_source returns true on failure, hence EXPECT_FALSE. A failure here is not fatal:
        // the caller still gets whatever text was composed and compares it.
        EXPECT_FALSE(vx_resource_program::compose_source(lock, 2, path(relative), defines, source));
        return std::string(source.view());
    }

    std::filesystem::path m_root;
    // Declared before the manager, so it is destroyed after it: GL calls made while the manager
    // drops its resources still find the recorder.
    gl_recorder gl_calls;
    vx_fair_mutex lock;
    vx_resource_manager manager;
};

// The text is split at line feeds and each piece gets one back. "A\nB\n" has three pieces, "A",
// "B" and an empty one, which is why the result ends with two line feeds.
TEST_F(ShaderProgram, SourceIsVersionDefinesThenEveryLine)
{
    put("graphics/shaders/a.glslv", "A\nB\n");
    vx_ring_array<vx_shader_define> defines;
    defines.push_back({"X", "1"});
    defines.push_back({"Y", "2"});
    EXPECT_EQ(compose("graphics/shaders/a.glslv", defines),
              "#version 330\n\n#define X 1\n#define Y 2\nA\nB\n\n");
    // No line feed at the end: the last piece still ends with one.
    put("graphics/shaders/b.glslv", "void main(){}");
    EXPECT_EQ(compose("graphics/shaders/b.glslv"), "#version 330\n\nvoid main(){}\n");
}

TEST_F(ShaderProgram, IncludeLinesTakeTheFileFromTheTenthByte)
{
    put("graphics/shaders/common.glsl", "float shared;");
    // A decoy: its name is what remains of the indented include line when reading starts at the
    // tenth byte and the quotes are dropped.
    put("graphics/shaders/e common.glsl", "wrong file");
    struct case_t
    {
        const char* line;
        const char* expected;
    };
    // Counting from 0, "#include " fills bytes 0 to 8 and the name starts at byte 9. Two leading
    // spaces shift the word, so byte 9 is the final "e" of "include" and the name read is "e
    // common.glsl".
    const case_t cases[] = {
        // Quotes and a carriage return around the name.
        {"#include \"common.glsl\"\r", "float shared;\n"},
        {"#include common.glsl", "float shared;\n"},
        // Indented by two spaces: the name starts with the "e" of "include" and a space.
        {"  #include \"common.glsl\"", "wrong file\n"},
        {"  #include \"missing.glsl\"", ""},
        // Anywhere in the line counts as an include; an unknown file drops the line.
        {"x = 1; // #include nothing", ""},
    };
    for (const case_t& c : cases)
    {
        // The lines around the include show that just this one line is replaced or dropped, and
        // that reading goes on after a file that was not found.
        put("graphics/shaders/s.glslf", std::string("top\n") + c.line + "\nend");
        EXPECT_EQ(compose("graphics/shaders/s.glslf"),
                  std::string("#version 330\n\ntop\n") + c.expected + "end\n")
            << c.line;
    }
}

TEST_F(ShaderProgram, IncludedTextIsNotScannedAgainAndReadsStayBelowTheRoot)
{
    put("graphics/shaders/outer.glsl", "#include inner.glsl");
    put("graphics/shaders/inner.glsl", "inner");
    put("graphics/shaders/s.glslv", "#include outer.glsl\n");
    // The text of outer.glsl is copied as it is, so its own include line stays in the output. The
    // second line feed at the end belongs to the empty piece after the last line of s.glslv.
    EXPECT_EQ(compose("graphics/shaders/s.glslv"), "#version 330\n\n#include inner.glsl\n\n");

    // Below "rom/": an include that climbs out of the root is not read.
    std::filesystem::create_directories(m_root / "work/rom/graphics/shaders");
    put("work/secret.txt", "secret");
    // From work/rom/graphics/shaders three steps up lead to work, where the file does exist. An
    // empty result therefore means that the path was refused, not that nothing was there.
    put("work/rom/graphics/shaders/s.glslv", "#include ../../../secret.txt");
    char old_cwd[4096] = {};
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir((m_root / "work").c_str()), 0);
    vx_string source;
    // The result is kept and checked later, so that the working directory, which the whole process
    // shares, is restored first. The tests that follow and the removal of the folder would
    // otherwise run from inside it.
    const bool failed =
        vx_resource_program::compose_source(lock, 1, vx_string("graphics/shaders/s.glslv"), {}, source);
    ASSERT_EQ(chdir(old_cwd), 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(source.view()), "#version 330\n\n");
}

TEST_F(ShaderProgram, BasePathWithoutFolderIncludesFromTheRoot)
{
    // The folder of "s.glslv" is empty, so the include path is "/" + name.
    const std::string name = (m_root / "graphics/shaders/common.glsl").string().substr(1);
    put("graphics/shaders/common.glsl", "c");
    char old_cwd[4096] = {};
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir((m_root / "graphics/shaders").c_str()), 0);
    put("graphics/shaders/s.glslv", "#include " + name);
    vx_string source;
    const bool failed = vx_resource_program::compose_source(lock, 2, vx_string("s.glslv"), {}, source);
    ASSERT_EQ(chdir(old_cwd), 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(source.view()), "#version 330\n\nc\n");
}

TEST_F(ShaderProgram, CreateCompilesLinksAndFindsLocations)
{
    put("graphics/shaders/ocean.glslv", "v");
    put("graphics/shaders/ocean.glslf", "f");
    // Leaves out the extension: each stage adds its own, .glslv, .glslf or .glslg.
    vx_resource_program* program = manager.create_program(2, path("graphics/shaders/ocean"));
    program->add_vertex_define("CLIP_PLANE", "0");
    program->add_fragment_define("HORIZONTAL_BLUR", "1");
    // The returned binding belongs to the program's table. Its location is filled in by
    // load_pending, so the pointer can be kept but the value must not be used before that.
    vx_program_binding* view_proj = program->add_uniform("mat_view_proj");
    vx_program_binding* position = program->add_attribute("vertexPosition_in");
    manager.load_pending(lock);

    const auto sources = gl_calls.only("glShaderSource");
    // The vertex stage comes first, and each stage sees its own defines and not those of the
    // other.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].text, "#version 330\n\n#define CLIP_PLANE 0\nv\n");
    EXPECT_EQ(sources[1].text, "#version 330\n\n#define HORIZONTAL_BLUR 1\nf\n");
    EXPECT_EQ(gl_calls.count("glAttachShader"), 2u);
    EXPECT_FALSE(program->has_geometry_stage());
    EXPECT_EQ(view_proj->location, 101);
    EXPECT_EQ(position->location, 1);
    EXPECT_EQ(gl_calls.only("glGetUniformLocation")[0].text, "mat_view_proj");
    EXPECT_EQ(gl_calls.count("glGetShaderInfoLog"), 0u);

    // With a geometry stage: three shaders, geometry first, without the defines.
    put("graphics/shaders/ocean.glslg", "g");
    vx_resource_program* with_geometry = manager.create_program(2, path("graphics/shaders/ocean"));
    // Programs are not shared by path: the same path gives a second object, which then finds the
    // geometry file written in between.
    EXPECT_NE(with_geometry, program);
    gl_calls.calls.clear();
    manager.load_pending(lock);
    EXPECT_TRUE(with_geometry->has_geometry_stage());
    const auto attached = gl_calls.only("glAttachShader");
    ASSERT_EQ(attached.size(), 3u);
    EXPECT_EQ(attached[0].args[1], with_geometry->geometry_shader());
    EXPECT_EQ(gl_calls.only("glShaderSource")[0].text, "#version 330\n\ng\n");
    EXPECT_EQ(gl_calls.only("glCreateShader")[0].args[0], gl_const::geometry_shader);
}

TEST_F(ShaderProgram, MissingStageIsLeftOutOfTheLink)
{
    put("graphics/shaders/half.glslf", "f");
    vx_resource_program* program = manager.create_program(2, path("graphics/shaders/half"));
    manager.load_pending(lock);
    // A stage without a file keeps the shader name 0 and is skipped; the fragment stage alone is
    // still compiled, attached and linked.
    EXPECT_EQ(program->vertex_shader(), 0u);
    EXPECT_EQ(gl_calls.count("glCreateShader"), 1u);
    EXPECT_EQ(gl_calls.count("glAttachShader"), 1u);
    EXPECT_NE(program->program(), 0u);
    EXPECT_TRUE(program->usable());
}

// A stage that does not compile: one line with the program, the stage and the log's first line cut
// to 200 bytes; nothing is linked, no location is looked up, and the program is not usable.
TEST_F(ShaderProgram, CompileFailurePrintsOneLineAndLinksNothing)
{
    put("graphics/shaders/bad.glslv", "v");
    put("graphics/shaders/bad.glslf", "f");
    // Set before load_pending, since the recorder answers the compile status query with it for
    // both stages. The first line of the log has 315 characters, well past the cut, and the second
    // must not be printed.
    gl_calls.compile_status = 0;
    gl_calls.info_log = "0:3(1): error: " + std::string(300, 'x') + "\nsecond line";
    vx_resource_program* program = manager.create_program(2, path("graphics/shaders/bad"));
    vx_program_binding* alpha = program->add_uniform("alpha");
    ::testing::internal::CaptureStdout();
    manager.load_pending(lock);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Both stages fail: one line each, nothing else.
    const std::string expected_line =
        "shader " + std::string(path("graphics/shaders/bad").view()) +
        ": vertex stage does not compile: " + gl_calls.info_log.substr(0, vx_resource_program::max_log_line) +
        "\n";
    EXPECT_EQ(out.substr(0, expected_line.size()), expected_line);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_EQ(out.find("second line"), std::string::npos);
    EXPECT_EQ(gl_calls.count("glCreateProgram"), 0u);
    EXPECT_EQ(gl_calls.count("glLinkProgram"), 0u);
    EXPECT_EQ(gl_calls.count("glGetUniformLocation"), 0u);
    // The binding keeps -1, a location for which GL ignores uniform writes.
    EXPECT_EQ(alpha->location, -1);
    EXPECT_FALSE(program->usable());
}

// Outputs are bound by index before the link; a sixth is refused with one line.
TEST_F(ShaderProgram, OutputsAreBoundBeforeLinkingAndASixthIsRefused)
{
    put("graphics/shaders/o.glslv", "v");
    put("graphics/shaders/o.glslf", "f");
    vx_resource_program* program = manager.create_program(2, path("graphics/shaders/o"));
    const char* names[] = {"gnormal_light_factor_out", "gcolor_out", "gvelocity_out", "d", "e"};
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(program->add_output(i, names[i]));
    }
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(program->add_output(5, "sixth"));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("output sixth refused"), std::string::npos);
    EXPECT_EQ(program->output_count(), 5u);
    manager.load_pending(lock);
    const auto bound = gl_calls.only("glBindFragDataLocation");
    ASSERT_EQ(bound.size(), 5u);
    EXPECT_EQ(bound[2].args[1], 2);
    EXPECT_EQ(bound[2].text, "gvelocity_out");
    const auto order = gl_calls.names();
    const auto link = std::find(order.begin(), order.end(), "glLinkProgram");
    const auto last_bind = std::find(order.rbegin(), order.rend(), "glBindFragDataLocation");
    // base() points one past the last bind, so both sides are one too high. With the last bind at
    // 7 and the link at 8 this compares 8 with 9. The order matters because GL applies these
    // bindings only when the program is linked.
    EXPECT_LT(std::distance(order.begin(), last_bind.base()), std::distance(order.begin(), link) + 1);
    EXPECT_TRUE(program->usable());
}

TEST_F(ShaderProgram, FailedLinkDeletesTheProgramOnceAndFindsNoLocations)
{
    put("graphics/shaders/p.glslv", "v");
    put("graphics/shaders/p.glslf", "f");
    gl_calls.link_status = 0;
    vx_resource_program* program = manager.create_program(2, path("graphics/shaders/p"));
    vx_program_binding* alpha = program->add_uniform("alpha");
    manager.load_pending(lock);
    // The program object is deleted within the load itself and its name goes back to 0, so the
    // dead name is not kept.
    EXPECT_EQ(gl_calls.count("glDeleteProgram"), 1u);
    EXPECT_EQ(gl_calls.count("glGetUniformLocation"), 0u);
    EXPECT_EQ(alpha->location, -1);
    EXPECT_EQ(program->program(), 0u);
}

TEST_F(ShaderProgram, TablesRefuseEntriesPastTheirCapacity)
{
    vx_resource_program* program = manager.create_program(2, path("graphics/shaders/t"));
    // Equal names are not merged: the same "u" takes a new entry each time until the table is
    // full. After that the answer is null and the count stays, so a caller has to check the
    // pointer.
    for (std::uint32_t i = 0; i < vx_resource_program::max_uniforms; ++i)
    {
        ASSERT_NE(program->add_uniform("u"), nullptr);
    }
    EXPECT_EQ(program->add_uniform("one too many"), nullptr);
    EXPECT_EQ(program->uniform_count(), 64u);
    for (std::uint32_t i = 0; i < vx_resource_program::max_attributes; ++i)
    {
        ASSERT_NE(program->add_attribute("a"), nullptr);
    }
    EXPECT_EQ(program->add_attribute("one too many"), nullptr);
    EXPECT_EQ(program->attribute_count(), 8u);
}

TEST_F(ShaderProgram, DirtyProgramReloadsFromItsFilesAtTheNextFrame)
{
    put("graphics/shaders/r.glslv", "old");
    put("graphics/shaders/r.glslf", "f");
    vx_resource_program* program = manager.create_program(2, path("graphics/shaders/r"));
    manager.load_pending(lock);
    const gl_uint first = program->program();
    put("graphics/shaders/r.glslv", "new");
    // Marking only queues the program; release_all below does the reload, deleting the old GL
    // program before the files are read again.
    manager.mark_dirty(e_resource_store::programs, program);
    gl_calls.calls.clear();
    // The reload reads under the lock the frame processing was given: a lock held elsewhere would
    // block it, and a private lock would not.
    manager.release_all(lock);
    EXPECT_EQ(gl_calls.calls.front().name, "glDeleteProgram");
    EXPECT_EQ(gl_calls.calls.front().args[0], first);
    EXPECT_EQ(gl_calls.only("glShaderSource")[0].text, "#version 330\n\nnew\n");
    EXPECT_NE(program->program(), first);
    EXPECT_EQ(lock.queue_length(), 0u);
}

TEST_F(ShaderProgram, StandaloneProgramIsNeverCreatedByAManager)
{
    // Built directly, it starts with a count of 0 and in no list, so no manager will load or
    // delete it.
    vx_resource_program line(vx_string("basic_shader_line"));
    EXPECT_EQ(line.reference_count(), 0);
    EXPECT_EQ(line.owner_list(), nullptr);
}

} // namespace
