// Files of the outputs' names from an earlier run, which a run that fails
// must leave exactly as they were, with no temporary file beside them.
#ifndef KIT_TEST_OLD_OUTPUTS_HPP
#define KIT_TEST_OLD_OUTPUTS_HPP

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.hpp"

namespace kit::testing {

inline std::string old_bytes(const std::string &name)
{
    return "an earlier run's " + name + "\n";
}

inline void write_old_outputs(const temp_dir &dir, const std::vector<std::string> &names)
{
    for (const std::string &name : names)
        dir.write(name, old_bytes(name));
}

// Hidden names are the temporary files of outputs.
inline void expect_no_temporary_files(const temp_dir &dir)
{
    for (const std::string &name : dir.names())
        EXPECT_NE(name[0], '.') << name << " left behind";
}

inline void expect_old_outputs(const temp_dir &dir, const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dir.read(name), old_bytes(name));
    }
    expect_no_temporary_files(dir);
}

}  // namespace kit::testing

#endif
