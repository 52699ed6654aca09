/*
 * Runs a script through the shell with its three standard streams tied to files in a test folder,
 * then reads the results back.
 */
#include "support/ServerScript.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/TestFolder.h"

namespace pvtest {

ScriptRun runScript(const std::string& name, const std::string& arguments, const std::string& input,
                    const std::string& prefix) {
    TestFolder folder;
    folder.write("input", input);
    // The -w makes setsid wait and pass on the script's exit code; without it the files could be
    // read too early.
    const std::string cmd = prefix + "setsid -w " + std::string(PV_SOURCE_DIR) + "/scripts/" + name + " " + arguments +
                            " <" + folder.file("input") + " >" + folder.file("out") + " 2>" + folder.file("messages");
    const int status = std::system(cmd.c_str());
    ScriptRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = folder.read("out");
    run.messages = folder.read("messages");
    return run;
}

}  // namespace pvtest
