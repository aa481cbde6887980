/*
 * Opens inputs and outputs by name on real files and devices, and checks what each open refuses,
 * reports and leaves on disk. An output to a regular file does not touch its target at first:
 * rename_outputs puts the pending outputs in place, and remove_outputs drops them. Opening can
 * also fill in a file_id, and the ids of inputs handed to open_output keep it from replacing a
 * file that is being read. Pending outputs outlive their streams, so a test that opens one on a
 * regular file finishes with one of those two calls.
 */
#include "io/named_files.hpp"
#include "run/process.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_tool.hpp"
#include "stream_helpers.hpp"

namespace {


using kit::stream_mode;
using kit::testing::read_rest;
using kit::testing::temp_dir;

// Gives -1 when the size cannot be had, which keeps a missing file apart from an empty one and
// makes the comparison fail instead of throwing.
std::intmax_t size_of(const std::string &path)
{
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<std::intmax_t>(size);
}

TEST(open_input, refuses_what_cannot_be_read)
{
    temp_dir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    // On POSIX a plain open of a directory for reading succeeds, so refusing "sub" takes a look at
    // the file's type.
    for (const char *name : {"missing", "sub", "sub/missing"}) {
        SCOPED_TRACE(name);
        kit::input s;
        EXPECT_FALSE(kit::open_input(s, dir / name, stream_mode::binary));
        EXPECT_LT(s.fd(), 0);
    }
}

TEST(open_input, refuses_an_unreadable_file)
{
    temp_dir dir;
    dir.write("locked", "x");
    const kit::testing::unreadable_file locked(dir / "locked");
    // Where the permissions do not stop this process, the open would succeed and the check below
    // would mean nothing.
    if (!locked.holds())
        GTEST_SKIP() << "root reads any file";
    kit::input s;
    EXPECT_FALSE(kit::open_input(s, dir / "locked", stream_mode::binary));
}

TEST(open_input, opens_by_backslash_names_and_devices)
{
    temp_dir dir;
    std::filesystem::create_directory(dir.path() / "V1.2");
    dir.write("V1.2/ROM.MOT", "S0\r\n");
    kit::input s;
    kit::file_id id;
    // Host separators and typed backslashes are mixed here, so open_input has to translate the
    // name on POSIX.
    std::string typed = dir.path().string() + "\\V1.2\\ROM.MOT";
    ASSERT_TRUE(kit::open_input(s, typed, stream_mode::text, &id));
    EXPECT_TRUE(id.regular);
    EXPECT_EQ(read_rest(s), "S0\n");

    kit::input null;
    kit::file_id null_id;
    // Set to true beforehand, so that the false expected below can only come from open_input
    // filling in the id.
    null_id.regular = true;
    ASSERT_TRUE(kit::open_input(null, kit::testing::null_device(), stream_mode::binary, &null_id));
    EXPECT_FALSE(null_id.regular);
    EXPECT_EQ(read_rest(null), "");
}

TEST(open_output, refuses_and_leaves_untouched)
{
    temp_dir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("readonly", "keep me");
    // The owner write bit or the read-only attribute alone decides, so that
    // this holds for root too.
    ASSERT_TRUE(kit::testing::make_read_only(dir / "readonly"));
    for (const char *name : {"sub", "readonly", "nodir/out"}) {
        SCOPED_TRACE(name);
        kit::output s;
        EXPECT_FALSE(kit::open_output(s, dir / name, stream_mode::binary));
        EXPECT_LT(s.fd(), 0);
    }
    // A refused open must neither cut the file nor create the directory that was missing.
    EXPECT_EQ(dir.read("readonly"), "keep me");
    EXPECT_FALSE(dir.exists("nodir"));
}

TEST(open_output, refuses_the_same_file_as_an_input)
{
    temp_dir dir;
    dir.write("ROM.BIN", "image");
    dir.write("other", "x");
    // Another name for the same file is the same file.
    std::filesystem::create_hard_link(dir.path() / "ROM.BIN", dir.path() / "ALIAS.BIN");
    kit::input in, other;
    kit::file_id in_id, other_id;
    ASSERT_TRUE(kit::open_input(in, dir / "ROM.BIN", stream_mode::binary, &in_id));
    ASSERT_TRUE(kit::open_input(other, dir / "other", stream_mode::binary, &other_id));

    for (const char *name : {"ROM.BIN", "ALIAS.BIN"}) {
        SCOPED_TRACE(name);
        kit::output out;
        // The matching id stands second, so comparing only the first would let the open through.
        EXPECT_FALSE(kit::open_output(out, dir / name, stream_mode::binary, {other_id, in_id}));
        // Five is the length of "image": the refusal came before anything was cut.
        EXPECT_EQ(size_of(dir / "ROM.BIN"), 5);
    }
    EXPECT_EQ(read_rest(in), "image");

    kit::output out;
    // The same target is accepted once the id of ROM.BIN is left out, which shows that the id
    // caused the refusals above.
    ASSERT_TRUE(kit::open_output(out, dir / "ROM.BIN", stream_mode::binary, {other_id}));
    out.close();
    // Closing does not commit, so the empty output is still pending here and would replace ROM.BIN
    // if it were renamed instead.
    kit::host::remove_outputs();
    EXPECT_EQ(dir.read("ROM.BIN"), "image");
}

// The names in dir but the hidden ones a run writes under.
std::vector<std::string> visible_names(const temp_dir &dir)
{
    std::vector<std::string> names;
    for (const std::string &name : dir.names())
        if (name[0] != '.')
            names.push_back(name);
    return names;
}

TEST(open_output, replaces_a_regular_file_only_when_committed)
{
    temp_dir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("sub/OLD.BIN", "a longer old content");
    kit::output s;
    kit::file_id id;
    std::string typed = dir.path().string() + "\\sub\\OLD.BIN";
    ASSERT_TRUE(kit::open_output(s, typed, stream_mode::text, {}, &id));
    EXPECT_TRUE(id.regular);
    s.write("new\n");
    s.close();
    // The stream is closed and its bytes are written, yet the old content stays until
    // rename_outputs.
    EXPECT_EQ(dir.read("sub/OLD.BIN"), "a longer old content");

    kit::output fresh;
    ASSERT_TRUE(kit::open_output(fresh, dir / "NEW.BIN", stream_mode::binary));
    // Nothing was written to this one; the commit must still create it, as an empty file.
    fresh.close();
    EXPECT_FALSE(dir.exists("NEW.BIN"));

    ASSERT_TRUE(kit::host::rename_outputs());
    EXPECT_EQ(dir.read("sub/OLD.BIN"), "new\r\n");
    EXPECT_EQ(dir.read("NEW.BIN"), "");
    // Names are taken unfiltered here, so a hidden leftover in this directory would show.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"NEW.BIN", "sub"}));
}

TEST(open_output, removed_outputs_leave_the_directory_as_it_was)
{
    temp_dir dir;
    dir.write("OLD.BIN", "old");
    kit::output a, b;
    ASSERT_TRUE(kit::open_output(a, dir / "OLD.BIN", stream_mode::binary));
    ASSERT_TRUE(kit::open_output(b, dir / "NEW.BIN", stream_mode::binary));
    a.write("replacement");
    // Pushes the bytes out of the buffer, so that there is written content to discard.
    a.flush();
    EXPECT_EQ(visible_names(dir), std::vector<std::string>{"OLD.BIN"});
    // Both streams are still open here; closing them afterwards must not bring either output back.
    kit::host::remove_outputs();
    a.close();
    b.close();
    EXPECT_EQ(dir.names(), std::vector<std::string>{"OLD.BIN"});
    EXPECT_EQ(dir.read("OLD.BIN"), "old");
}

TEST(open_output, opens_a_device_as_a_device)
{
    const std::string null = kit::testing::null_device();
    kit::input in;
    kit::file_id in_id;
    ASSERT_TRUE(kit::open_input(in, null, stream_mode::binary, &in_id));
    kit::output out;
    kit::file_id id;
    // Starts as true, so that the false below shows open_output filled it in.
    id.regular = true;
    // A device cannot be cut; the same-file rule is for regular files only.
    ASSERT_TRUE(kit::open_output(out, null, stream_mode::binary, {in_id}, &id));
    EXPECT_FALSE(id.regular);
    out.write("gone");
    out.close();
}

TEST(host_files_exit, opened_files_end_the_process_on_a_fault)
{
    temp_dir dir;
    // A fault ends the whole process, so each one is provoked in a child whose status and messages
    // can be examined. Status 98 stands for an open that failed, which keeps it apart from the 1
    // of a fault.
    auto read_fault = kit::testing::run_in_child(dir, [] {
        kit::testing::failing_names served;
        kit::init_console();
        kit::input s;
        if (!kit::open_input(s, kit::testing::failing_input_device(), stream_mode::binary))
            std::_Exit(98);
        const unsigned char *p;
        // Opening succeeds; the fault comes when this call asks for the first bytes.
        s.available(p);
    });
    EXPECT_EQ(read_fault.status, 1);
    EXPECT_EQ(read_fault.err, "read error\r\n");

    auto write_fault = kit::testing::run_in_child(dir, [] {
        kit::testing::failing_names served;
        kit::init_console();
        kit::output s;
        if (!kit::open_output(s, kit::testing::full_device(), stream_mode::binary))
            std::_Exit(98);
        s.put('x');
        // The single byte may sit in the buffer until now, so the write can fail as late as this
        // close.
        s.close();
    });
    EXPECT_EQ(write_fault.status, 1);
    EXPECT_EQ(write_fault.err, "write error\r\n");
}

}  // namespace

namespace {

// Windows finds a name whatever the case of its letters, POSIX does not:
// the directory itself says which, and two names are one file just when it
// finds them so, also before either exists.
TEST(names_same_file, names_that_differ_in_case_as_the_host_finds_them)
{
    kit::testing::temp_dir dir;
    dir.write("ROM.EVN", "x");
    const bool host_ignores_case = dir.exists("rom.evn");
    EXPECT_EQ(kit::names_same_file(dir / "ROM.EVN", dir / "rom.evn"), host_ignores_case);
    // Neither name exists here, so comparing the identity of existing files could not give the
    // answer.
    EXPECT_EQ(kit::names_same_file(dir / "NEW.ODD", dir / "new.odd"), host_ignores_case);
    EXPECT_TRUE(kit::names_same_file(dir / "NEW.ODD", dir / "NEW.ODD"));
    EXPECT_FALSE(kit::names_same_file(dir / "NEW.ODD", dir / "NEW.EVN"));
    EXPECT_FALSE(kit::names_same_file(dir / "ROM.EVN", dir / "NEW.ODD"));
}

}  // namespace
