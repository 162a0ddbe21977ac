/*
 * The fixture points the process-wide user data folder override at a throwaway directory before
 * each test body and clears it afterwards. Tests plant files there with put, run the code under
 * test, then compare the bytes from contents or the ordered list from attributes_of.
 */
#pragma once
// Test support: a fresh temporary user data folder per test, a log that keeps what it is given,
// and the attributes of an element in document order.

#include "engine/core/file_lock.h"
#include "engine/core/folders.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/files.h"
#include "engine/serialise/vx_xml_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

class captured_log final : public vx_log_output
{
public:
    void write(const char* text) override { m_text += text; }
    [[nodiscard]] const char* name() const override { return "captured"; }
    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

class user_folder_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = platform::make_temp_folder("mv_server_app_");
        ASSERT_FALSE(m_root.empty());
        // The trailing slash is needed because user() joins by plain concatenation.
        m_user = m_root + "/user/";
        std::filesystem::create_directories(m_user);
        user_data_folder_override() = vx_string(m_user.c_str());
    }

    void TearDown() override
    {
        // The write fault and the folder override outlive the fixture object, so both are undone
        // here; otherwise a later test would inherit them.
        platform::set_write_fault_for_tests(platform::e_write_fault::none);
        user_data_folder_override().clear();
        // With an error_code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    [[nodiscard]] std::string user(const std::string& relative) const { return m_user + relative; }

    static void put(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    [[nodiscard]] static std::string contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string m_root;
    std::string m_user;
};

using attribute_list = std::vector<std::pair<std::string, std::string>>;

// The attributes of the first element of this name below the document node, in order.
inline attribute_list attributes_of(const std::string& text, const char* element_name)
{
    attribute_list result;
    vx_xml_document document(false);
    // Text that does not parse gives the same empty list as a missing element.
    if (!document.parse_text(text))
    {
        return result;
    }
    const vx_xml_node* element = vx_xml_document::first_child(document.root(), element_name);
    for (const vx_xml_attribute* a = element ? element->first_attribute() : nullptr; a != nullptr;
         a = a->next_attribute())
    {
        // Copied into owned strings by length, because the document and its nodes end with this
        // function.
        result.emplace_back(std::string(a->name(), a->name_size()), std::string(a->value(), a->value_size()));
    }
    return result;
}

inline const std::string* find_attribute(const attribute_list& list, const std::string& name)
{
    for (const auto& [key, value] : list)
    {
        if (key == name)
        {
            // Points into the caller's list, so it lasts no longer than that list.
            return &value;
        }
    }
    return nullptr;
}
