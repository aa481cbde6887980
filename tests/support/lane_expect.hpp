// What the byte-lane tools must produce, worked out a byte at a time and
// independently of their block code.
#ifndef LANE_EXPECT_HPP
#define LANE_EXPECT_HPP

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "expect_text.hpp"
#include "run_tool.hpp"

namespace lane_testing {

// The counter "\r\t\r%04lX" before every pass whose pair counter is a
// multiple of 256, from 0 through last_pass.
inline std::string progress_through(std::uint64_t last_pass)
{
    std::string s;
    for (std::uint64_t p = 0; p <= last_pass; p += 256)
        s += kit::testing::progress_text(static_cast<std::uint32_t>(p));
    return s;
}

inline void split_model(const std::string &in, std::string &even, std::string &odd)
{
    even.clear();
    odd.clear();
    for (std::size_t i = 0; i < in.size(); ++i)
        (i % 2 == 0 ? even : odd) += in[i];
}

inline std::string join_model(const std::string &even, const std::string &odd)
{
    std::string out;
    for (std::size_t k = 0;; ++k) {
        bool e = k < even.size();
        bool o = k < odd.size();
        if (e)
            out += even[k];
        if (o)
            out += odd[k];
        if (!e || !o)
            return out;
    }
}

// The directory holds exactly these paths' top entries afterwards: each
// file with these bytes, each listed directory empty.
inline void expect_files(const kit::testing::temp_dir &dir,
                         const std::map<std::string, std::string> &files)
{
    std::vector<std::string> names;
    for (const auto &[path, bytes] : files) {
        names.push_back(path.substr(0, path.find('/')));
        if (std::filesystem::is_directory(dir.path() / path))
            EXPECT_TRUE(std::filesystem::is_empty(dir.path() / path)) << path;
        else
            EXPECT_EQ(dir.read(path), bytes) << path;
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(dir.names(), names);
}

// A run of a lane tool, as a table row: its arguments and what it must
// leave, the status, standard error and the directory's files.
struct run_case {
    const char *name;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::map<std::string, std::string> files;
};

inline void PrintTo(const run_case &c, std::ostream *os) { *os << c.name; }

// Runs the row's tool in dir, whose inputs are written, and checks
// everything the run leaves; standard output stays empty.
inline void expect_run(const kit::testing::temp_dir &dir, const std::string &exe, const run_case &c)
{
    const kit::testing::tool_result r = dir.run(exe, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    expect_files(dir, c.files);
}

}  // namespace lane_testing

#endif
