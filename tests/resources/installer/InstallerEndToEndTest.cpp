// The whole installation from the built bundle: the launcher starts the installer (directly, as
// root), which runs headless from a file of scripted clicks, installs into a temporary prefix and
// leaves its log. Without root the installer is started directly instead of through the launcher,
// which would ask pkexec for rights.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

namespace installer_end_to_end_test
{
namespace
{

namespace fs = std::filesystem;
using tvx::test::read_file;
using tvx::test::write_file;

const std::string BOOT_DIR  = std::string(TVX_INSTALLER_DIR) + "/privboot.app";
const std::string APP_DIR   = BOOT_DIR + "/Contents/Resources/installer.app";
const std::string RSC_DIR   = APP_DIR + "/Contents/Resources";
const std::string INSTALLER = APP_DIR + "/Contents/Linux-x86_64/installer";
const std::string PRIVBOOT  = BOOT_DIR + "/Contents/Linux-x86_64/privboot";

// The centre of a control from its shipped control text "x y w h ...".
std::string centre_of(const std::string& control)
{
    std::istringstream in(read_file(RSC_DIR + "/" + control));
    int                x = 0, y = 0, w = 0, h = 0;
    in >> x >> y >> w >> h;
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
}

// Files below a folder, by relative path, with their bytes.
std::map<std::string, std::string> tree_of(const std::string& dir)
{
    std::map<std::string, std::string> m;
    if (!fs::is_directory(dir)) { return m; }
    for (const auto& e : fs::recursive_directory_iterator(dir))
    {
        if (e.is_regular_file())
        {
            m[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
        }
    }
    return m;
}

bool is_installer_running()
{
    const std::string exe = fs::canonical(INSTALLER).string();
    for (const auto& e : fs::directory_iterator("/proc"))
    {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) { continue; }
        char          buf[PATH_MAX + 1];
        const ssize_t len = ::readlink((e.path() / "exe").c_str(), buf, PATH_MAX);
        if (len > 0 && std::string(buf, size_t(len)) == exe) { return true; }
    }
    return false;
}

// The log with what changes from run to run named: the bundle path, the kernel's version, the
// commands' process ids.
std::string normalised(std::string log)
{
    for (size_t pos = 0; (pos = log.find(APP_DIR, pos)) != std::string::npos;)
    {
        log.replace(pos, APP_DIR.size(), "@BUNDLE@");
    }
    log = std::regex_replace(log, std::regex("System version    = 0x[0-9A-F]{8}"),
                             "System version    = 0x@SYSV@");
    return std::regex_replace(log, std::regex("Executer::exec\\[[0-9]+\\]"),
                              "Executer::exec[@PID@]");
}

// Everything on, the default skin; the tips paged through; then a click on the quit button's
// place at every tick, which quits once it shows. The log goes into logs.
std::string click_through(const std::string& logs)
{
    std::string events = "logs " + logs + "\npause_ms 2\n";
    events += "click " + centre_of("intro.back.txt") + "\n";
    events += "click " + centre_of("license.accept.txt") + "\n";
    events += "click " + centre_of("choose.next.txt") + "\n";
    events += "click " + centre_of("skin.next.txt") + "\n";
    events += "tick 3\n";
    const int nbr_tips = std::atoi(read_file(RSC_DIR + "/install.nbr_tips.txt").c_str());
    for (int k = 1; k < nbr_tips; ++k)
    {
        events += "click " + centre_of("install.next.txt") + "\n";
    }
    return events + "repeat 20000\ntick\nclick " + centre_of("install.quit.txt") + "\nend\n";
}

// Entries of a folder, by name.
std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) { v.push_back(e.path().filename()); }
    std::sort(v.begin(), v.end());
    return v;
}

constexpr int NO_RIGHTS_TO_DROP = 99;

// Starts a program with env entries added (replacing those of this process of the same name), its
// output and errors into out_path; its pid. As a plain reader, run as root, it lacks the rights to
// read and search any file whatever its mode, so that a file of mode 000 is as unreadable as it is
// for a user; it ends with NO_RIGHTS_TO_DROP when those rights cannot be given up here.
pid_t start_program(const std::string& prog, const std::vector<std::string>& env,
                    const std::string& out_path, bool plain_reader_flag = false)
{
    std::vector<std::string> env_txt = env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string v    = *e;
        const std::string name = v.substr(0, v.find('=') + 1);
        if (std::none_of(env.begin(), env.end(),
                         [&](const std::string& x) { return x.rfind(name, 0) == 0; }))
        {
            env_txt.push_back(v);
        }
    }
    std::vector<char*> env_arr;
    for (auto& e : env_txt) { env_arr.push_back(e.data()); }
    env_arr.push_back(nullptr);
    std::string prog_txt = prog;
    char*       argv[]   = {prog_txt.data(), nullptr};
    const bool  root     = ::geteuid() == 0;
    const pid_t pid      = ::fork();
    if (pid == 0)
    {
        if (root && plain_reader_flag)
        {
            __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct   data[2]{};
            if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0 ||
                ::syscall(SYS_capget, &hdr, data) != 0)
            {
                ::_exit(NO_RIGHTS_TO_DROP);
            }
            // What the program may inherit would give the rights back at its start.
            for (auto& d : data) { d.inheritable = 0; }
            ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
            if (::syscall(SYS_capset, &hdr, data) != 0) { ::_exit(NO_RIGHTS_TO_DROP); }
        }
        const int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execve(argv[0], argv, env_arr.data());
        ::_exit(127);
    }
    return pid;
}

// A started program's exit status, or 128 + the signal that ended it; -1 when it cannot be had.
int wait_status(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) { return -1; }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run_as_plain_reader(const std::string& prog, const std::vector<std::string>& env,
                        const std::string& out_path)
{
    return wait_status(start_program(prog, env, out_path, true));
}

using Tree = std::map<std::string, std::string>;

void plant(const std::string& root, const Tree& tree)
{
    for (const auto& [k, v] : tree)
    {
        fs::create_directories(fs::path(root + "/" + k).parent_path());
        write_file(root + "/" + k, v);
    }
}

// A copy of the built installer and its resources at app, with the payload given; its program's
// path.
std::string make_app(const std::string& app, const Tree& bundle, const Tree& samples)
{
    const std::string rsc = app + "/Contents/Resources";
    fs::create_directories(app + "/Contents/Linux-x86_64");
    fs::create_directories(rsc);
    fs::copy_file(INSTALLER, app + "/Contents/Linux-x86_64/installer");
    for (const auto& e : fs::directory_iterator(RSC_DIR))
    {
        if (e.is_regular_file()) { fs::copy_file(e.path(), rsc + "/" + e.path().filename().string()); }
    }
    plant(rsc + "/TessaronVX.bundle", bundle);
    plant(rsc + "/samples", samples);
    return app + "/Contents/Linux-x86_64/installer";
}

// Waits for a condition, at most the seconds given; whether it holds.
template <class F> bool wait_for(F&& holds, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!holds())
    {
        if (std::chrono::steady_clock::now() >= until) { return false; }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The state letter of a process, its parent and its process group ('?' and 0 once it is gone).
std::tuple<char, int, int> stat_of(int pid)
{
    const std::string stat  = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t      pos   = stat.rfind(") ");
    char              state = '?';
    int               ppid = 0, pgid = 0;
    if (pos != std::string::npos)
    {
        std::istringstream in(stat.substr(pos + 2));
        in >> state >> ppid >> pgid;
    }
    return {state, ppid, pgid};
}

// This process a child subreaper, as long as it lives: what the runs leave is reaped here, so
// that a test sees every process of a run end, however slowly.
struct Subreaper
{
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper()
    {
        reap_all(60);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    Subreaper(const Subreaper&)            = delete;
    Subreaper& operator=(const Subreaper&) = delete;

    // Waits until every process taken here has ended and is reaped; whether all did within the
    // seconds given.
    static bool reap_all(int seconds)
    {
        return wait_for(
            []
            {
                while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
                return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
            },
            seconds);
    }
};

// An update over an installation whose payload has a file that cannot be read: the copy fails
// and the earlier installation stays exactly as it was, with nothing left beside it; the log
// and the status say the installation is incomplete. With every file readable the bundle is
// replaced as a whole and the samples merged.
TEST(InstallerEndToEnd, AFailedUpdateLeavesTheInstallationAsItWas)
{
    const Tree old_bundle  = {{"Contents/Info.txt", "old info"}, {"Contents/old_only.txt", "old"}};
    const Tree new_bundle  = {{"Contents/Info.txt", "new info"},
                              {"Contents/sub/lib.bin", std::string("new\0lib", 7)},
                              {"Contents/secret.dat", "new secret"}};
    const Tree old_samples = {{"s1.wav", "old s1"}, {"mine.wav", "the user's"}};
    const Tree new_samples = {{"s1.wav", "new s1"}, {"kit/s2.wav", "new s2"}};
    Tree       merged      = old_samples;
    for (const auto& [k, v] : new_samples) { merged[k] = v; }
    struct Row
    {
        const char* what_0;
        std::string unreadable;  // below the resource folder
        int         status;
        Tree        bundle;
        Tree        samples;
    };
    const Row rows[] = {
        // The samples step does not run after the failed bundle step: no new samples beside the
        // old plug-in.
        {"a bundle file unreadable", "TessaronVX.bundle/Contents/secret.dat", 1, old_bundle,
         old_samples},
        {"a sample unreadable", "samples/kit/s2.wav", 1, new_bundle, old_samples},
        {"all readable", "", 0, new_bundle, merged},
    };
    for (const Row& r : rows)
    {
        tvx::test::TempDir dir{"tvx_installer_update"};
        const std::string  d   = dir.get_path();
        const std::string  app = d + "/installer.app";
        const std::string  rsc = app + "/Contents/Resources";
        make_app(app, new_bundle, new_samples);
        plant(d + "/prefix/lib/rtas/TessaronVX.bundle", old_bundle);
        plant(d + "/prefix/share/Vantrel/TessaronVX/samples", old_samples);
        if (!r.unreadable.empty()) { ::chmod((rsc + "/" + r.unreadable).c_str(), 0); }
        else
        {
            // What a killed earlier run left beside the destinations: this run clears it.
            plant(d + "/prefix/lib/rtas/.TessaronVX.bundle.new.abc123", {{"Contents/Info.txt", "half"}});
            plant(d + "/prefix/share/Vantrel/TessaronVX/.samples.new.abc123", {{"s1.wav", "half"}});
        }
        fs::create_directories(d + "/logs");
        write_file(d + "/events.txt", click_through(d + "/logs"));

        const int status = run_as_plain_reader(app + "/Contents/Linux-x86_64/installer",
                                               {"TVX_INSTALLER_EVENTS=" + d + "/events.txt",
                                                "TVX_LOCAL_PLUGINS=" + d + "/prefix/lib/rtas",
                                                "TVX_LOCAL_LIBRARY=" + d + "/prefix/share"},
                                               d + "/out.txt");
        if (status == NO_RIGHTS_TO_DROP)
        {
            GTEST_SKIP() << "root cannot give up reading every file here";
        }
        const std::string log = read_file(d + "/logs/TessaronVX_Installer.log");
        EXPECT_EQ(r.status, status) << r.what_0 << "\n" << read_file(d + "/out.txt");
        EXPECT_TRUE(r.bundle == tree_of(d + "/prefix/lib/rtas/TessaronVX.bundle")) << r.what_0;
        EXPECT_TRUE(r.samples == tree_of(d + "/prefix/share/Vantrel/TessaronVX/samples"))
            << r.what_0;
        EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(d + "/prefix/lib/rtas"))
            << r.what_0;
        EXPECT_EQ(std::vector<std::string>{"samples"},
                  names_in(d + "/prefix/share/Vantrel/TessaronVX"))
            << r.what_0;
        EXPECT_EQ(r.status == 0, log.find("\tInstallation done\n") != std::string::npos)
            << r.what_0 << log;
        EXPECT_EQ(r.status != 0,
                  log.find("\tInstallation incomplete: 1 installation command failed\n") !=
                      std::string::npos)
            << r.what_0;
        const bool samples_not_run =
            log.find("\tScriptExecuter::tick : not run: ( set -e; set -- \"$TVX_LOCAL_LIBRARY\"") !=
            std::string::npos;
        EXPECT_EQ(r.bundle == old_bundle, samples_not_run) << r.what_0;
    }
}

// A bundle and twelve samples (half in a sub-folder) of one version.
std::pair<Tree, Tree> version_of(const std::string& v)
{
    Tree bundle = {{"Contents/Info.txt", v + " info"},
                   {"Contents/sub/lib.bin", v + " lib"},
                   {"Contents/" + v + "_only.txt", v}};
    Tree samples;
    for (int k = 0; k < 12; ++k)
    {
        const std::string name = (k < 6 ? "s" : "kit/s") + std::to_string(10 + k) + ".wav";
        samples[name]          = v + " " + name;
    }
    return {bundle, samples};
}

// Two installers started together into one prefix over an earlier installation (the launcher
// started twice, a script installing for two users): their steps take turns and never
// interleave. Each folder ends as one complete installation left it, nothing missing, nothing
// mixed; a run that says "Installation done" has its whole installation there unless the other's
// complete one came after it. In odd rounds the second run's samples step fails halfway (a rename
// refused): its undo takes out only what it put in, whichever run went first.
TEST(InstallerEndToEnd, TwoRunsTogetherIntoOnePrefixNeverInterleave)
{
    tvx::test::TempDir dir{"tvx_installer_together"};
    const std::string  d                   = dir.get_path();
    const auto [old_bundle, plain_samples] = version_of("old");
    Tree old_samples                       = plain_samples;
    old_samples["mine.wav"]                = "the user's";
    const std::string run_name[2]          = {"a", "b"};
    std::string       prog[2];
    Tree              bundle_of[2];
    Tree              samples_of[2];
    for (int k = 0; k < 2; ++k)
    {
        const auto [bundle, samples] = version_of(run_name[k]);
        prog[k]       = make_app(d + "/" + run_name[k] + "/installer.app", bundle, samples);
        bundle_of[k]  = bundle;
        samples_of[k] = old_samples;
        for (const auto& [name, bytes] : samples) { samples_of[k][name] = bytes; }
    }
    fs::create_directories(d + "/bin");
    write_file(d + "/bin/mv", "#!/bin/sh\ncase \"$*\" in *.samples.new.*/kit/s19.wav*) "
                              "echo 'mv: refused' >&2; exit 1;; esac\nexec /bin/mv \"$@\"\n");
    ::chmod((d + "/bin/mv").c_str(), 0755);
    const char*       path_0  = std::getenv("PATH");
    const std::string path    = path_0 != nullptr ? path_0 : "/usr/bin:/bin";
    const std::string plugins = d + "/prefix/lib/rtas";
    const std::string library = d + "/prefix/share";
    const std::string samples = library + "/Vantrel/TessaronVX/samples";
    int               waits   = 0;
    for (int round = 0; round < 20; ++round)
    {
        const bool fail_b = round % 2 == 1;
        fs::remove_all(d + "/prefix");
        plant(plugins + "/TessaronVX.bundle", old_bundle);
        plant(samples, old_samples);
        pid_t pid[2] = {-1, -1};
        for (int k = 0; k < 2; ++k)
        {
            const std::string run = d + "/run_" + run_name[k];
            fs::remove_all(run);
            fs::create_directories(run + "/logs");
            fs::create_directories(run + "/tmp");
            write_file(run + "/events.txt", click_through(run + "/logs"));
        }
        for (int k = 0; k < 2; ++k)
        {
            const std::string run = d + "/run_" + run_name[k];
            pid[k] = start_program(prog[k],
                                   {"TVX_INSTALLER_EVENTS=" + run + "/events.txt",
                                    "TVX_LOCAL_PLUGINS=" + plugins, "TVX_LOCAL_LIBRARY=" + library,
                                    "TMPDIR=" + run + "/tmp",
                                    "PATH=" + (k == 1 && fail_b ? d + "/bin:" : std::string()) + path},
                                   run + "/out.txt");
        }
        int status[2] = {wait_status(pid[0]), wait_status(pid[1])};
        const Tree bundle_now  = tree_of(plugins + "/TessaronVX.bundle");
        const Tree samples_now = tree_of(samples);
        EXPECT_TRUE(bundle_now == bundle_of[0] || bundle_now == bundle_of[1]) << "round " << round;
        if (fail_b) { EXPECT_TRUE(samples_now == samples_of[0]) << "round " << round; }
        else
        {
            EXPECT_TRUE(samples_now == samples_of[0] || samples_now == samples_of[1])
                << "round " << round;
        }
        EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(plugins)) << round;
        EXPECT_EQ(std::vector<std::string>{"samples"}, names_in(library + "/Vantrel/TessaronVX"))
            << round;
        for (int k = 0; k < 2; ++k)
        {
            const std::string run  = d + "/run_" + run_name[k];
            const std::string log  = read_file(run + "/logs/TessaronVX_Installer.log");
            const int         want = (k == 1 && fail_b) ? 1 : 0;
            EXPECT_EQ(want, status[k]) << "round " << round << ", run " << run_name[k] << ": "
                                       << read_file(run + "/out.txt");
            EXPECT_EQ(want == 0, log.find("\tInstallation done\n") != std::string::npos)
                << "round " << round << ", run " << run_name[k];
            EXPECT_TRUE(fs::is_empty(run + "/tmp")) << round;
            if (log.find("another installation is putting files into") != std::string::npos) { ++waits; }
        }
    }
    // How often one run waited for the other: the rounds did meet.
    RecordProperty("waits", waits);
}

// An installer of a new version in a folder of its own, with the old version's files to be
// planted in the prefix below it.
struct UpdateRig
{
    explicit UpdateRig(const char* name_0) : dir{name_0}, d{dir.get_path()}
    {
        std::tie(old_bundle, old_samples) = version_of("old");
        std::tie(new_bundle, new_samples) = version_of("new");
        prog                              = make_app(d + "/installer.app", new_bundle, new_samples);
    }

    tvx::test::TempDir dir;
    std::string        d;
    Tree               old_bundle, old_samples, new_bundle, new_samples;
    std::string        prog;
    std::string        plugins = d + "/prefix/lib/rtas";
    std::string        library = d + "/prefix/share";
    std::string        samples = library + "/Vantrel/TessaronVX/samples";

    // The PATH of this process.
    static std::string path()
    {
        const char* path_0 = std::getenv("PATH");
        return path_0 != nullptr ? path_0 : "/usr/bin:/bin";
    }

    // A run over the old version, planted afresh, with its folders and a stand-in cp on its
    // PATH: a copy whose arguments hold copy notes its process group in d/group (written, then
    // renamed) and runs then instead. The environment that installs into the prefix; its last
    // entry is the PATH with the stand-ins first.
    std::vector<std::string> prepare_run(const std::string& copy, const std::string& then) const
    {
        for (const char* name_0 : {"/prefix", "/bin", "/logs", "/group", "/go"})
        {
            fs::remove_all(d + name_0);
        }
        plant(plugins + "/TessaronVX.bundle", old_bundle);
        plant(samples, old_samples);
        fs::create_directories(d + "/bin");
        write_file(d + "/bin/cp", "#!/bin/sh\ncase \"$*\" in *" + copy +
                                      "*)\nread -r _ _ _ _ g _ < /proc/$$/stat\necho $g > " + d +
                                      "/group.tmp\n/bin/mv " + d + "/group.tmp " + d + "/group\n" +
                                      then + ";;\nesac\nexec /bin/cp \"$@\"\n");
        ::chmod((d + "/bin/cp").c_str(), 0755);
        fs::create_directories(d + "/logs");
        fs::create_directories(d + "/tmp");
        write_file(d + "/events.txt", click_through(d + "/logs"));
        return {"TVX_INSTALLER_EVENTS=" + d + "/events.txt", "TVX_LOCAL_PLUGINS=" + plugins,
                "TVX_LOCAL_LIBRARY=" + library, "TMPDIR=" + d + "/tmp",
                "PATH=" + d + "/bin:" + path()};
    }
};

// The installer killed outright (SIGKILL, as the out-of-memory killer does) while it copies the
// bundle: its command does not run on alone but is stopped and undoes its work as on SIGTERM.
// The earlier bundle stays, the samples step never runs, nothing is left beside the destinations
// nor in the temporary folder; the next run installs the whole. The undo is slow (each rm waits
// a second): the step's shell dies at once on SIGTERM, and the undo of the script it started must
// still run to its end and be told.
TEST(InstallerEndToEnd, AKilledInstallersCommandIsStoppedAndUndone)
{
    const UpdateRig rig{"tvx_installer_killed"};
    const auto& [dir, d, old_bundle, old_samples, new_bundle, new_samples, prog, plugins, library,
                 samples] = rig;
    // A slow copy of the bundle; the undo slow too.
    std::vector<std::string> env = rig.prepare_run("TessaronVX.bundle", "sleep 20");
    write_file(d + "/bin/rm", "#!/bin/sh\nsleep 1\nexec /bin/rm \"$@\"\n");
    ::chmod((d + "/bin/rm").c_str(), 0755);
    const pid_t pid = start_program(prog, env, d + "/out.txt");
    ASSERT_TRUE(wait_for([&rig] { return fs::exists(rig.d + "/group"); }, 60))
        << read_file(d + "/out.txt");
    const int group = std::atoi(read_file(d + "/group").c_str());
    ASSERT_GT(group, 1);
    ::kill(pid, SIGKILL);
    EXPECT_EQ(128 + SIGKILL, wait_status(pid));
    EXPECT_TRUE(wait_for([&] { return ::kill(-group, 0) != 0 && errno == ESRCH; }, 60))
        << "the command runs on";
    EXPECT_TRUE(old_bundle == tree_of(plugins + "/TessaronVX.bundle"));
    EXPECT_TRUE(old_samples == tree_of(samples));
    EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(plugins));
    EXPECT_TRUE(fs::is_empty(d + "/tmp"));
    // The log tells the end nobody else saw, with what the step put back.
    const std::string log = read_file(d + "/logs/TessaronVX_Installer.log");
    for (const std::string& line :
         {std::string("Executer::supervise : the installer has ended without stopping the "
                      "installation step that runs; stopping it\n"),
          "install_tree.sh: stopped; " + plugins + "/TessaronVX.bundle is left as it was",
          std::string("Executer::supervise : the step has been stopped; the installation is not "
                      "complete\n")})
    {
        EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    }
    EXPECT_EQ(std::string::npos, log.find("install_tree.sh\" merge")) << "the samples step ran";

    env.back() = "PATH=" + UpdateRig::path();
    EXPECT_EQ(0, wait_status(start_program(prog, env, d + "/out.txt"))) << read_file(d + "/out.txt");
    EXPECT_TRUE(new_bundle == tree_of(plugins + "/TessaronVX.bundle"));
    EXPECT_TRUE(new_samples == tree_of(samples));
    EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(plugins));
    EXPECT_EQ(std::vector<std::string>{"samples"}, names_in(library + "/Vantrel/TessaronVX"));
    EXPECT_TRUE(fs::is_empty(d + "/tmp"));
}

// The step's supervising process killed (SIGKILL) alone, or with the installer as a kill of every
// process of the installer's name did before the supervisor had a name of its own, during the
// bundle's copy and during the samples' merge; or the guard it runs the shell line under killed
// alone; or every process whose command line holds the installer's path (pkill -9 -f installer),
// the step's shell too. The command does not run on alone but is stopped and undoes its work:
// what the step would have replaced stays byte for byte, nothing is left beside the destinations
// nor in the temporary folder, the log tells the end; the next run installs the whole. An
// installer killed outright may take long to end, and holds what it held until it has (a large
// process on a busy machine): the guard left with the stopped step waits for it, and tells.
TEST(InstallerEndToEnd, AKilledSupervisorsCommandIsStoppedAndUndone)
{
    enum class Killed
    {
        SUPERVISOR,
        BOTH,
        BOTH_SLOWLY,  // the installer held still until the step has been undone
        GUARD,
        BY_PATH
    };
    const UpdateRig rig{"tvx_installer_supervisor"};
    const auto& [dir, d, old_bundle, old_samples, new_bundle, new_samples, prog, plugins, library,
                 samples] = rig;
    struct Row
    {
        const char* what_0;
        const char* copy_0;  // what the slow copy's arguments hold
        Killed      killed;
        const char* dst_0;  // the step's destination, below the prefix
    };
    const Row rows[] = {
        {"the supervisor alone, copying the bundle", ".TessaronVX.bundle.new.", Killed::SUPERVISOR,
         "/lib/rtas/TessaronVX.bundle"},
        {"the supervisor alone, merging the samples", ".samples.new.", Killed::SUPERVISOR,
         "/share/Vantrel/TessaronVX/samples"},
        {"the installer and its supervisor, copying the bundle", ".TessaronVX.bundle.new.",
         Killed::BOTH, "/lib/rtas/TessaronVX.bundle"},
        {"the installer and its supervisor, merging the samples", ".samples.new.", Killed::BOTH,
         "/share/Vantrel/TessaronVX/samples"},
        {"the installer, slow to end, and its supervisor, merging the samples", ".samples.new.",
         Killed::BOTH_SLOWLY, "/share/Vantrel/TessaronVX/samples"},
        // The supervisor's child, which runs the shell line.
        {"the guard alone, copying the bundle", ".TessaronVX.bundle.new.", Killed::GUARD,
         "/lib/rtas/TessaronVX.bundle"},
        {"by the installer's path, merging the samples", ".samples.new.", Killed::BY_PATH,
         "/share/Vantrel/TessaronVX/samples"},
    };
    const Subreaper subreaper;
    for (const Row& r : rows)
    {
        const bool bundle_step = std::string(r.copy_0).find("bundle") != std::string::npos;
        // A slow copy.
        std::vector<std::string> env = rig.prepare_run(r.copy_0, "sleep 20");
        const pid_t pid = start_program(prog, env, d + "/out.txt");
        ASSERT_TRUE(wait_for([&rig] { return fs::exists(rig.d + "/group"); }, 60))
            << r.what_0 << read_file(d + "/out.txt");
        // The group's leader is the supervisor, with a name of its own.
        const int group = std::atoi(read_file(d + "/group").c_str());
        ASSERT_GT(group, 1) << r.what_0;
        EXPECT_EQ("tvx-step-watch\n", read_file("/proc/" + std::to_string(group) + "/comm"))
            << r.what_0;
        const std::string cmd_line = read_file("/proc/" + std::to_string(group) + "/cmdline");
        EXPECT_EQ("tvx-step-watch", cmd_line.substr(0, cmd_line.find('\0'))) << r.what_0;
        EXPECT_EQ(std::string::npos, cmd_line.find("installer")) << r.what_0;
        const std::string guard = read_file("/proc/" + std::to_string(group) + "/task/" +
                                            std::to_string(group) + "/children");
        ASSERT_EQ("tvx-step-guard\n",
                  read_file("/proc/" + std::to_string(std::atoi(guard.c_str())) + "/comm"))
            << r.what_0;
        if (r.killed == Killed::BY_PATH)
        {
            // The installer and the members of the step's group, found first and then killed at
            // once, the installer first: pids wrap around, so a search that killed as it went
            // could kill the step's shell first and leave the installer time to see its end.
            const std::string app = d + "/installer.app";
            std::vector<int>  found;
            for (const auto& e : fs::directory_iterator("/proc"))
            {
                const std::string p = e.path().filename().string();
                if (p.find_first_not_of("0123456789") != std::string::npos) { continue; }
                const int q = std::atoi(p.c_str());
                if ((q == pid || std::get<2>(stat_of(q)) == group) &&
                    read_file(e.path().string() + "/cmdline").find(app) != std::string::npos)
                {
                    found.push_back(q);
                }
            }
            std::stable_partition(found.begin(), found.end(), [&](int q) { return q == pid; });
            for (const int q : found) { ::kill(q, SIGKILL); }
        }
        else if (r.killed == Killed::BOTH_SLOWLY)
        {
            ::kill(pid, SIGSTOP);
            ASSERT_TRUE(wait_for([&] { return std::get<0>(stat_of(pid)) == 'T'; }, 60));
            ::kill(group, SIGKILL);
            // The step has been undone; the guard has left the group.
            const int gd = std::atoi(guard.c_str());
            EXPECT_TRUE(wait_for([&] { return std::get<2>(stat_of(gd)) != group; }, 60));
            ::kill(pid, SIGKILL);
        }
        else
        {
            if (r.killed == Killed::BOTH) { ::kill(pid, SIGKILL); }
            ::kill(r.killed == Killed::GUARD ? std::atoi(guard.c_str()) : group, SIGKILL);
        }
        const bool installer_killed = r.killed == Killed::BOTH || r.killed == Killed::BOTH_SLOWLY ||
                                      r.killed == Killed::BY_PATH;
        EXPECT_EQ(installer_killed ? 128 + SIGKILL : 1, wait_status(pid))
            << r.what_0 << read_file(d + "/out.txt");
        // Every process of the run ends, the last to tell too.
        EXPECT_TRUE(Subreaper::reap_all(60)) << r.what_0 << ": the command runs on";
        EXPECT_EQ(-1, ::kill(-group, 0)) << r.what_0 << ": a member of its group runs on";
        EXPECT_TRUE((bundle_step ? old_bundle : new_bundle) ==
                    tree_of(plugins + "/TessaronVX.bundle"))
            << r.what_0;
        EXPECT_TRUE(old_samples == tree_of(samples)) << r.what_0;
        EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(plugins)) << r.what_0;
        EXPECT_EQ(std::vector<std::string>{"samples"}, names_in(library + "/Vantrel/TessaronVX"))
            << r.what_0;
        EXPECT_TRUE(fs::is_empty(d + "/tmp")) << r.what_0;
        const std::string        log  = read_file(d + "/logs/TessaronVX_Installer.log");
        std::vector<std::string> told = {"install_tree.sh: stopped; " + d + "/prefix" + r.dst_0 +
                                         " is left as it was"};
        // What the watchers tell, once: one of these accounts (what the step said in short).
        const std::string g       = "Executer::guard : ";
        const std::string s       = "Executer::supervise : ";
        const std::string stopped = "the step has been stopped; the installation is not complete";
        std::vector<std::vector<std::string>> accounts = {{}};
        if (r.killed == Killed::BOTH || r.killed == Killed::BOTH_SLOWLY)
        {
            const std::string both = g + "the installer and the step's supervising process have "
                                         "ended without stopping the installation step that runs; "
                                         "stopping it";
            accounts = {{both, g + "stderr = '", g + stopped}};
            if (r.killed == Killed::BOTH)
            {
                // On a loaded core the installer may end, and its supervisor begin the stop,
                // before the kill reaches the supervisor; the guard then finishes it.
                const std::string began = s + "the installer has ended without stopping the "
                                              "installation step that runs; stopping it";
                accounts.push_back({began, both, g + "stderr = '", g + stopped});
                accounts.push_back({began,
                                    g + "the installer and the step's supervising process have "
                                        "ended before the installation step ended",
                                    g + "stderr = '", g + stopped});
            }
        }
        else if (r.killed == Killed::BY_PATH)
        {
            // Which watcher tells depends on whether the installer's end is seen before the guard
            // has stopped the step whose shell was killed with it.
            accounts = {{s + "the installer has ended without stopping the installation step that "
                             "runs; stopping it",
                         s + "stderr = '", s + stopped},
                        {s + "the installer has ended before the installation step ended",
                         s + "stderr = '",
                         s + "the step ended with status 137; no later step was run"},
                        {g + "the installer and the step's supervising process have ended without "
                             "telling how the installation step ended",
                         g + "stderr = '", g + stopped}};
        }
        else
        {
            if (r.killed == Killed::SUPERVISOR)
            {
                told.push_back("\tExecuter::is_finished : the supervising process pid=" +
                               std::to_string(group) +
                               " of the command was killed by SIGKILL; stopping the command\n");
            }
            told.push_back("failed with status 137; the installation stops there\n");
            told.push_back("\tInstallation incomplete: 1 installation command failed\n");
        }
        for (const std::string& line : told)
        {
            EXPECT_NE(std::string::npos, log.find(line)) << r.what_0 << ": " << line << log;
        }
        std::vector<std::string> account;
        for (size_t pos = 0; (pos = log.find("\tExecuter::", pos)) != std::string::npos;)
        {
            const size_t end   = std::min(log.find("\n\t", pos + 1), log.find("\n\n", pos + 1));
            std::string  entry = log.substr(pos + 1, end - pos - 1);
            pos                = end;
            while (!entry.empty() && entry.back() == '\n') { entry.pop_back(); }
            if (entry.rfind(g, 0) != 0 && entry.rfind(s, 0) != 0) { continue; }
            const size_t said = entry.find("stderr = '");
            account.push_back(said == std::string::npos ? entry : entry.substr(0, said + 10));
        }
        EXPECT_NE(accounts.end(), std::find(accounts.begin(), accounts.end(), account))
            << r.what_0 << log;
        // The samples step runs only after the bundle step is done.
        size_t nbr_steps = 0;
        for (size_t pos = 0; (pos = log.find("\tExecuter::exec[", pos)) != std::string::npos; ++pos)
        {
            ++nbr_steps;
        }
        EXPECT_EQ(bundle_step ? 1U : 2U, nbr_steps) << r.what_0;
        EXPECT_EQ(std::string::npos, log.find("\tInstallation done\n")) << r.what_0;

        env.back() = "PATH=" + UpdateRig::path();
        EXPECT_EQ(0, wait_status(start_program(prog, env, d + "/out.txt")))
            << r.what_0 << read_file(d + "/out.txt");
        EXPECT_TRUE(Subreaper::reap_all(60)) << r.what_0;
        EXPECT_TRUE(new_bundle == tree_of(plugins + "/TessaronVX.bundle")) << r.what_0;
        EXPECT_TRUE(new_samples == tree_of(samples)) << r.what_0;
        EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(plugins)) << r.what_0;
        EXPECT_EQ(std::vector<std::string>{"samples"}, names_in(library + "/Vantrel/TessaronVX"))
            << r.what_0;
        EXPECT_TRUE(fs::is_empty(d + "/tmp")) << r.what_0;
    }
}

// The installer ended as its step ends, before it could see that end (the process that reaps the
// step held still meanwhile, as on a busy machine): killed, the supervisor left alone with the
// ended step tells the log how it ended and removes its private folder, which nobody else would
// until the next run; stopped by SIGTERM, the installer tells that end, not a stop.
TEST(InstallerEndToEnd, AStepEndingAsTheInstallerEndsIsToldAndLeavesNothing)
{
    const UpdateRig rig{"tvx_installer_unseen_end"};
    const auto& [dir, d, old_bundle, old_samples, new_bundle, new_samples, prog, plugins, library,
                 samples] = rig;
    struct Row
    {
        int                      sig;  // to the installer
        std::vector<std::string> told;
    };
    const Row rows[] = {
        {SIGKILL,
         {"\tExecuter::supervise : the installer has ended before the installation step ended\n",
          "\tExecuter::supervise : the step ended with status 0; no later step was run\n"}},
        {SIGTERM,
         {"\tExecuter::on_ending_signal : interrupted by SIGTERM as the installation step ended\n",
          "\tExecuter::on_ending_signal : the step ended with status 0; no later step was run\n",
          "installer: the step ended with status 0; no later step was run\n"}},
    };
    for (const Row& r : rows)
    {
        // The bundle's copy waits for a go.
        std::vector<std::string> env = rig.prepare_run(
            "TessaronVX.bundle", "while [ ! -e " + d + "/go ]; do sleep 0.01; done");
        const pid_t pid = start_program(prog, env, d + "/out.txt");
        ASSERT_TRUE(wait_for([&rig] { return fs::exists(rig.d + "/group"); }, 60))
            << read_file(d + "/out.txt");
        const int group = std::atoi(read_file(d + "/group").c_str());
        ASSERT_GT(group, 1);
        const int guard = std::atoi(read_file("/proc/" + std::to_string(group) + "/task/" +
                                              std::to_string(group) + "/children")
                                        .c_str());
        ASSERT_GT(guard, 1);
        // The one who would reap the ended step held; the step ends.
        const int held = r.sig == SIGKILL ? group : pid;
        ::kill(held, SIGSTOP);
        write_file(d + "/go", "");
        const int ended = r.sig == SIGKILL ? guard : group;
        ASSERT_TRUE(wait_for([&] { return std::get<0>(stat_of(ended)) == 'Z'; }, 60)) << r.sig;
        ::kill(pid, r.sig);
        if (r.sig == SIGKILL) { EXPECT_EQ(128 + SIGKILL, wait_status(pid)); }
        ::kill(held, SIGCONT);
        if (r.sig != SIGKILL) { EXPECT_EQ(128 + r.sig, wait_status(pid)); }
        EXPECT_TRUE(wait_for([&] { return ::kill(-group, 0) != 0 && errno == ESRCH; }, 60))
            << r.sig;
        EXPECT_TRUE(new_bundle == tree_of(plugins + "/TessaronVX.bundle")) << r.sig;
        EXPECT_TRUE(old_samples == tree_of(samples)) << r.sig;
        EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(plugins)) << r.sig;
        EXPECT_TRUE(fs::is_empty(d + "/tmp")) << r.sig;
        const std::string told =
            read_file(d + "/logs/TessaronVX_Installer.log") + read_file(d + "/out.txt");
        for (const std::string& line : r.told)
        {
            EXPECT_NE(std::string::npos, told.find(line)) << r.sig << ": " << line << told;
        }

        env.back() = "PATH=" + UpdateRig::path();
        EXPECT_EQ(0, wait_status(start_program(prog, env, d + "/out.txt")))
            << r.sig << read_file(d + "/out.txt");
        EXPECT_TRUE(new_bundle == tree_of(plugins + "/TessaronVX.bundle")) << r.sig;
        EXPECT_TRUE(new_samples == tree_of(samples)) << r.sig;
        EXPECT_TRUE(fs::is_empty(d + "/tmp")) << r.sig;
    }
}

TEST(InstallerEndToEnd, ClickedThroughInstallsThePlugInAndTheSamples)
{
    tvx::test::TempDir dir{"tvx_installer_e2e"};
    const std::string  d = dir.get_path();
    fs::create_directories(d + "/logs");
    fs::create_directories(d + "/scratch");
    write_file(d + "/events.txt", click_through(d + "/logs"));
    const std::vector<std::string> env = {"TVX_INSTALLER_EVENTS=" + d + "/events.txt",
                                          "TVX_LOCAL_PLUGINS=" + d + "/prefix/lib/rtas",
                                          "TVX_LOCAL_LIBRARY=" + d + "/prefix/share"};

    const bool root_flag = ::geteuid() == 0;
    const auto r = tvx::test::run_program({root_flag ? PRIVBOOT : INSTALLER}, d + "/scratch", env);
    ASSERT_EQ(0, r.code) << r.err;
    const std::string log_path = d + "/logs/TessaronVX_Installer.log";
    if (root_flag)
    {
        EXPECT_EQ("privboot: starting ...\n"
                  "privboot: AuthorizationCreate ...\n"
                  "privboot: AuthorizationCreate done\n"
                  "privboot: looking at " +
                      APP_DIR +
                      "\n"
                      "privboot: Match\n",
                  r.err);
        // The installer runs on, detached: wait for its last line and its end.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until &&
               (read_file(log_path).find("\tInstallation done\n") == std::string::npos ||
                is_installer_running()))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(is_installer_running()) << read_file(log_path);
    }

    const std::string want = read_file(std::string(TVX_INSTALLER_GOLDEN_DIR) + "/e2e_log.txt");
    EXPECT_EQ(want, normalised(read_file(log_path)));

    const auto plugin  = tree_of(d + "/prefix/lib/rtas/TessaronVX.bundle");
    const auto samples = tree_of(d + "/prefix/share/Vantrel/TessaronVX/samples");
    EXPECT_FALSE(plugin.empty());
    EXPECT_FALSE(samples.empty());
    EXPECT_TRUE(plugin == tree_of(TVX_PLUGIN_BUNDLE_DIR))
        << "installed bundle differs from the build's";
    EXPECT_TRUE(samples == tree_of(TVX_LOCAL_SAMPLE_DIR))
        << "installed samples differ from the build's";
    EXPECT_EQ(std::vector<std::string>{"TessaronVX.bundle"}, names_in(d + "/prefix/lib/rtas"));
    EXPECT_EQ(std::vector<std::string>{"samples"},
              names_in(d + "/prefix/share/Vantrel/TessaronVX"));
}

// Without the variable the program runs on the display, never headless: with no display it
// refuses.
// Its log stays in the test's folder, also as root, whose own log folder is the system's.
TEST(InstallerEndToEnd, WithoutAnEventScriptTheProgramNeedsADisplay)
{
    tvx::test::TempDir dir{"tvx_installer_e2e"};
    const std::string  d = dir.get_path();
    const auto         r = tvx::test::run_program(
                {INSTALLER}, d,
                {"TVX_INSTALLER_EVENTS=", "DISPLAY=", "TVX_INSTALLER_LOGS=" + d + "/logs", "HOME=" + d,
                 "XDG_STATE_HOME=" + d});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ("installer: The installer could not start: no display to show the installer on "
              "(DISPLAY is not set). Nothing has been installed. A log has been created: " +
                  d + "/logs/TessaronVX_Installer.log. Please send it to us.\n",
              r.err);
    EXPECT_NE(std::string::npos,
              read_file(d + "/logs/TessaronVX_Installer.log")
                  .find("\tWindowBase::WindowBase : CreateNewWindow failed with err = -1\n"));
}

TEST(InstallerEndToEnd, ABadEventScriptIsReportedAndRunsNothing)
{
    tvx::test::TempDir dir{"tvx_installer_e2e"};
    const std::string  d = dir.get_path();
    write_file(d + "/events.txt", "logs " + d + "\nclick 1\n");
    const auto r = tvx::test::run_program(
        {INSTALLER}, d,
        {"TVX_INSTALLER_EVENTS=" + d + "/events.txt", "TVX_INSTALLER_LOGS=" + d, "HOME=" + d});
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("installer: " + d + "/events.txt: line 2: click needs a point X Y\n", r.err);
    EXPECT_FALSE(fs::exists(d + "/TessaronVX_Installer.log"));
}

}  // namespace
}  // namespace installer_end_to_end_test
