#include "twacquire_child.h"

#include <gtest/gtest.h>

#include "zbtest/child.h"

namespace acqtest {

ChildRun RunTwacquire(const std::string& folder, const std::string& product, const std::string& out,
                      const std::string& boxes, const std::string& args,
                      const std::function<void(DWORD)>& whileRunning, bool virtualClock, int boxAnswer) {
  DeleteFileA(out.c_str());
  DeleteFileA(boxes.c_str());
  zbtest::ChildOptions o;
  o.commandLine = "\"" + folder + "twacquire.exe\" --source \"" + product + "\" --out \"" + out + "\" " + args;
  o.directory = folder;
  o.environment = {{"ZB_TWAIN_DIR", folder},
                   {"ZB_MSGBOX_LOG", boxes},
                   {"ZB_MSGBOX_ANSWER", boxAnswer ? std::to_string(boxAnswer) : std::string()},
                   {"ZB_VIRTUAL_CLOCK", virtualClock ? "250" : ""}};
  o.whileRunning = whileRunning;
  const zbtest::ChildResult r = zbtest::RunChild(o);
  ChildRun child;
  child.exitCode = r.exitCode;
  child.out = r.out + r.err;
  return child;
}

void ExpectCancelledAtTheSource(const ChildRun& child, const std::string& out, const std::string& context) {
  EXPECT_EQ(1u, child.exitCode) << child.out << context;
  EXPECT_NE(std::string::npos, child.out.find("twacquire: image 1 was cancelled at the source\n")) << child.out << context;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(out.c_str()));
}

}  // namespace acqtest
