// A PostgreSQL server of a test's own: a fresh cluster in a temporary folder, listening on a
// free port of 127.0.0.1, stopped and removed when the object goes. The server refuses to run
// as root, so a test running as root runs it as the user "nobody".
//
// The cluster's default collation is ICU's English one, in which "a" sorts before "B": a
// script that compared or ordered texts without COLLATE "C" would give another order than
// relalg's byte order, and the tests would see it.
#pragma once

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sql/program_run.h"

namespace relalg {

class PostgresServer {
 public:
  // The folder of the newest installed server's programs (Debian: /usr/lib/postgresql/N/bin).
  static std::optional<std::filesystem::path> findPrograms() {
    std::optional<std::filesystem::path> newest;
    int newestVersion = -1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
      std::filesystem::path bin = entry.path() / "bin";
      if (!std::filesystem::exists(bin / "initdb") || !std::filesystem::exists(bin / "pg_ctl"))
        continue;
      int version = std::atoi(entry.path().filename().c_str());
      if (version > newestVersion) newestVersion = version, newest = bin;
    }
    return newest;
  }

  // Throws std::runtime_error with what the failing program said.
  explicit PostgresServer(const std::filesystem::path& programs)
      : programs_(programs), folder_("relalg-sql-postgres") {
    if (geteuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) throw std::runtime_error("no user \"nobody\" to run the server as");
      if (chown(folder_.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        throw std::runtime_error("cannot give the server's folder to \"nobody\"");
      asUser_ = {"runuser", "-u", "nobody", "--"};
    }
    data_ = folder_.path() / "data";
    run({(programs_ / "initdb").string(), "-D", data_.string(), "-U", "postgres", "-A", "trust",
         "-E", "UTF8", "--locale=C.UTF-8", "--locale-provider=icu", "--icu-locale=en"});
    port_ = freePort();
    run({(programs_ / "pg_ctl").string(), "-D", data_.string(), "-l",
         (folder_.path() / "server.log").string(), "-w", "-t", "60", "-o",
         "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
             " -c unix_socket_directories=" + folder_.path().string() +
             " -c fsync=off -c full_page_writes=off -c synchronous_commit=off -c jit=off",
         "start"});
    started_ = true;
  }

  ~PostgresServer() {
    if (!started_) return;
    try {
      run({(programs_ / "pg_ctl").string(), "-D", data_.string(), "-m", "immediate", "-w", "stop"});
    } catch (const std::runtime_error&) {
      // The folder goes all the same.
    }
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // psql's arguments, connected to the server's database "postgres", and with a command.
  std::vector<std::string> psqlCommand(const std::string& command) const {
    std::vector<std::string> arguments = psql();
    arguments.push_back("-c");
    arguments.push_back(command);
    return arguments;
  }

  // psql's arguments up to the script, connected to the server's database "postgres".
  std::vector<std::string> psql() const {
    return {
        "psql", "-X",       "-q", "-A",      "-t", "-h", "127.0.0.1", "-p", std::to_string(port_),
        "-U",   "postgres", "-d", "postgres"};
  }

 private:
  void run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), asUser_.begin(), asUser_.end());
    std::filesystem::path output = folder_.path() / "output";
    std::filesystem::create_directories(output);
    ProgramRun program = runProgram(arguments, output);
    if (program.status != 0)
      throw std::runtime_error(arguments[asUser_.size()] + " failed with status " +
                               std::to_string(program.status) + ":\n" + program.out + program.err);
  }

  // A port of 127.0.0.1 that nothing listens on now.
  static int freePort() {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (probe >= 0) close(probe);
      throw std::runtime_error("cannot find a free port");
    }
    close(probe);
    return ntohs(address.sin_port);
  }

  std::filesystem::path programs_;
  RunFolder folder_;
  std::filesystem::path data_;
  std::vector<std::string> asUser_;
  int port_ = 0;
  bool started_ = false;
};

}  // namespace relalg
