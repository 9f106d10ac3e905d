// SPDX-License-Identifier: Apache-2.0
// Copyright (c) 2026 The OrbSdlSdk authors
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "Built.h"
#include "OrblogFiles.h"
#include "OrblogRun.h"
#include "Rounds.h"

using namespace orblogtest;

namespace {

class OrblogKeygen : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return (directory / name).string(); }
  Result keygen(std::vector<std::string> more = {"--bits", "2048"}) const {
    more.insert(more.begin(), {"keygen", "--out", path("keys")});
    return runOrblog(more);
  }
  // The output of the openssl program for a key.
  std::string textOf(const std::string& file, const std::string& options) const {
    EXPECT_TRUE(
        shell("openssl pkey -noout -text " + options + " -in " + file + " -out " + path("text")));
    const Bytes bytes = readFile(path("text"));
    return std::string(bytes.begin(), bytes.end());
  }

  TemporaryDirectory directory;
};

TEST_F(OrblogKeygen, WritesKeysAndConfiguration) {
  const Result result = keygen({"--bits", "2048", "--records", "4660", "--files", "7"});
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(textOf(path("keys/orb_log_private.pem"), "").find("2048 bit"), std::string::npos);
  EXPECT_NE(textOf(path("keys/orb_log_public.pem"), "-pubin").find("2048 bit"), std::string::npos);
  Bytes expected = {0x34, 0x12, 0, 0, 0, 0, 0, 0, 7};
  expected += readFile(path("keys/orb_log_public.pem"));
  EXPECT_EQ(readFile(path("keys/orb_log_config")), expected);
  EXPECT_EQ(std::string(expected.begin() + 9, expected.begin() + 35), "-----BEGIN PUBLIC KEY-----");
  EXPECT_NE(result.out.find("/data/vendor/orb_logs/config/orb_log_config"), std::string::npos);
}

TEST_F(OrblogKeygen, PrivateKeyIsItsOwnersOnly) {
  ASSERT_EQ(keygen().status, 0);
  struct stat status = {};
  ASSERT_EQ(stat(path("keys/orb_log_private.pem").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777u, 0600u);
}

TEST_F(OrblogKeygen, DefaultsAre3072BitsAndTenThousandRecordsInFiveFiles) {
  ASSERT_EQ(keygen({}).status, 0);
  EXPECT_NE(textOf(path("keys/orb_log_private.pem"), "").find("3072 bit"), std::string::npos);
  const Bytes configuration = readFile(path("keys/orb_log_config"));
  EXPECT_EQ(Bytes(configuration.begin(), configuration.begin() + 9),
            (Bytes{0x10, 0x27, 0, 0, 0, 0, 0, 0, 5}));
}

TEST_F(OrblogKeygen, NothingIsReplacedWithoutForce) {
  ASSERT_EQ(keygen().status, 0);
  const std::string key = path("keys/orb_log_private.pem");
  const Bytes before = readFile(key);
  const Result refused = keygen();
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "orblog: " + key +
                             " exists; --force replaces it, and then logs made for its key are "
                             "lost\n");
  EXPECT_EQ(readFile(key), before);
  EXPECT_EQ(keygen({"--bits", "2048", "--force"}).status, 0);
  EXPECT_NE(readFile(key), before);
  struct stat status = {};
  ASSERT_EQ(stat(key.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777u, 0600u);
}

TEST_F(OrblogKeygen, FailureLeavesNothingBehind) {
  fs::create_directories(directory / "keys/orb_log_config");
  EXPECT_EQ(keygen().status, 1);
  EXPECT_FALSE(fs::exists(directory / "keys/orb_log_private.pem"));
  EXPECT_FALSE(fs::exists(directory / "keys/orb_log_public.pem"));
}

TEST_F(OrblogKeygen, FailureHalfWayLeavesTheFormerFiles) {
  fs::create_directories(directory / "keys/orb_log_config");
  const auto expectFailure = [this] {
    const Result result = keygen({"--bits", "2048", "--force"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "orblog: " + path("keys/orb_log_config") + ": Is a directory\n");
  };
  const auto names = [this] {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(directory / "keys"))
      all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  };
  expectFailure();
  EXPECT_EQ(names(), std::vector<std::string>{"orb_log_config"});
  writeFile(directory / "keys/orb_log_private.pem", {'o', 'l', 'd'});
  writeFile(directory / "keys/orb_log_public.pem", {'p', 'u', 'b'});
  expectFailure();
  EXPECT_EQ(names(), (std::vector<std::string>{"orb_log_config", "orb_log_private.pem",
                                               "orb_log_public.pem"}));
  EXPECT_EQ(readFile(directory / "keys/orb_log_private.pem"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(readFile(directory / "keys/orb_log_public.pem"), (Bytes{'p', 'u', 'b'}));
}

TEST_F(OrblogKeygen, ForceLeavesNothingOfTheFormerFiles) {
  ASSERT_EQ(keygen().status, 0);
  ASSERT_EQ(keygen({"--bits", "2048", "--force"}).status, 0);
  const fs::directory_iterator entries(directory / "keys");
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 3);
}

TEST_F(OrblogKeygen, OfRunsAtTheSameTimeOneSucceeds) {
  for (const char* option : {"--files", "--force"}) {
    for (int round = 0; round < (slow() ? 1 : 5) && !HasFailure(); ++round) {
      SCOPED_TRACE(option + std::to_string(round));
      fs::remove_all(directory / "keys");
      std::vector<std::string> arguments = {"keygen", "--out", path("keys"), "--bits", "2048"};
      arguments.push_back(option);
      const bool replaces = arguments.back() == "--force";
      if (!replaces) arguments.push_back("4");
      std::vector<std::unique_ptr<Orblog>> runs;
      for (int i = 0; i < 4; ++i) runs.push_back(std::make_unique<Orblog>(arguments));
      int done = 0;
      for (const auto& run : runs) {
        const int status = run->wait();
        EXPECT_EQ(run->err().empty(), status == 0);
        done += status == 0 ? 1 : 0;
      }
      // A run with --force can begin after another has ended.
      EXPECT_TRUE(replaces ? done >= 1 : done == 1) << done;
      ASSERT_TRUE(shell("openssl pkey -pubout -in " + path("keys/orb_log_private.pem") + " -out " +
                        path("public")));
      const Bytes configuration = readFile(path("keys/orb_log_config"));
      ASSERT_GT(configuration.size(), 9u);
      EXPECT_EQ(Bytes(configuration.begin() + 9, configuration.end()), readFile(path("public")));
      const fs::directory_iterator entries(directory / "keys");
      EXPECT_EQ(std::distance(begin(entries), end(entries)), 3);
    }
  }
}

TEST_F(OrblogKeygen, SignalLeavesNothingBehind) {
  fs::create_directories(directory / "keys");
  ASSERT_TRUE(shell("mkfifo " + path("pass")));
  for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
    Orblog program({"keygen", "--out", path("keys"), "-p", path("pass")});
    // This open returns when the program opens the other end; at that time it has locked the
    // directory.
    const std::ofstream pass(path("pass"));
    EXPECT_EQ(keygen().err,
              "orblog: " + path("keys") + ": another orblog keygen is writing there\n");
    program.signal(signal);
    EXPECT_EQ(program.wait(), -1);
    EXPECT_TRUE(fs::is_empty(directory / "keys"));
  }
  EXPECT_EQ(keygen().status, 0);
}

TEST_F(OrblogKeygen, PrivateKeyCanBeEncrypted) {
  writeFile(directory / "pass", {'s', 'e', 's', 'a', 'm', 'e', '\n'});
  ASSERT_EQ(keygen({"--bits", "2048", "-p", path("pass")}).status, 0);
  const Bytes key = readFile(path("keys/orb_log_private.pem"));
  EXPECT_EQ(std::string(key.begin(), key.begin() + 37), "-----BEGIN ENCRYPTED PRIVATE KEY-----");
  textOf(path("keys/orb_log_private.pem"), "-passin pass:sesame");
}

TEST_F(OrblogKeygen, NumbersOutOfRangeAreRefused) {
  const auto expectRefused = [this](const std::string& option, const std::string& value,
                                    const std::string& text) {
    const Result result = keygen({option, value});
    EXPECT_EQ(result.err, "orblog keygen: " + text + "; try 'orblog keygen --help'\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(fs::exists(directory / "keys"));
  };
  expectRefused("--bits", "8192",
                "--bits: a log file has room for a key of at most 4096 bits: 8192");
  expectRefused("--bits", "2047", "--bits: not a number from 2048 to 4096: 2047");
  expectRefused("--bits", "-2048", "--bits: not a number from 2048 to 4096: -2048");
  expectRefused("--records", "2999", "--records: not a number from 3000 to 30000: 2999");
  expectRefused("--records", "1e4", "--records: not a number from 3000 to 30000: 1e4");
  expectRefused("--files", "11", "--files: not a number from 3 to 10: 11");
}

TEST_F(OrblogKeygen, ItsKeysOpenWhatIsMadeForThem) {
  ASSERT_EQ(keygen({"--bits", slow() ? "2048" : "4096"}).status, 0);
  const Key session = keyOf(9);
  writeFile(directory / "plain", Bytes(session.begin(), session.end()));
  ASSERT_TRUE(shell("tail -c +10 " + path("keys/orb_log_config") + " >" + path("configured.pem") +
                    " && true; openssl pkeyutl -encrypt -pubin -inkey " + path("configured.pem") +
                    " -pkeyopt rsa_padding_mode:oaep -in " + path("plain") + " -out " +
                    path("orb_log_p0_00")));
  fs::resize_file(directory / "orb_log_p0_00", 512);  // the field is larger than a short key
  appendFile(directory / "orb_log_p0_00", Sealer(session).record("opened"));
  const Result result =
      runOrblog({"decrypt", "--key", path("keys/orb_log_private.pem"), path("orb_log_p0_00")});
  EXPECT_EQ(result.out, "opened\n");
  EXPECT_EQ(result.status, 0);
}

class OrblogInfo : public OrblogKeygen {
 protected:
  std::string write(const std::string& name, const Bytes& header,
                    const std::vector<std::string>& lines) const {
    Bytes file = header;
    Sealer sealer(keyOf(1));
    for (const std::string& line : lines) file += sealer.record(line);
    writeFile(directory / name, file);
    return path(name);
  }
  const std::string first = lineAt("10:00:01.000", "one"), last = lineAt("10:00:02.000", "two");
};

TEST_F(OrblogInfo, WithoutKeyItTellsWhatTheBytesShow) {
  const std::string file = write("orb_log_p0_00", keyPair().header(keyOf(1)), {first, last});
  const Result result = runOrblog({"info", directory.string()});
  EXPECT_EQ(result.out, file + ": " + std::to_string(512 + 60 + first.size() + last.size()) +
                            " bytes\n"
                            "  header:   made for a key of up to 2048 bits\n"
                            "  records:  2 by their lengths\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST_F(OrblogInfo, WithKeyItTellsWhatCanBeRead) {
  const std::string file = write("orb_log_p0_00", keyPair().header(keyOf(1)), {last, first});
  const Result result = runOrblog({"info", "--key", keyPair().path(), file});
  EXPECT_NE(result.out.find("  key:      2048 bits, fits\n"
                            "  readable: 2 records\n"
                            "  time:     2025-05-24 10:00:01.000 to 2025-05-24 10:00:02.000\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.status, 0);
}

TEST_F(OrblogInfo, TwelveHourTimesAreUnderstood) {
  const std::string file =
      write("orb_log_p0_00", keyPair().header(keyOf(1)),
            {lineAt("12:00:01 AM.000", "night"), lineAt("11:00:02 AM.000", "morning"),
             lineAt("01:00:03 PM.000", "afternoon")});
  const Result result = runOrblog({"info", "--key", keyPair().path(), file});
  EXPECT_NE(result.out.find("  time:     2025-05-24 00:00:01.000 to 2025-05-24 13:00:03.000\n"),
            std::string::npos)
      << result.out;
}

TEST_F(OrblogInfo, WithoutHeaderAndRecordsNothingIsSaidOfTheKeysFitting) {
  const std::string empty = write("orb_log_p0_00", {}, {});
  const Result result = runOrblog({"info", "--key", keyPair().path(), empty});
  EXPECT_EQ(result.out, empty +
                            ": 0 bytes\n"
                            "  header:   none\n"
                            "  records:  0 by their lengths\n"
                            "  key:      2048 bits, no header to try it on\n"
                            "  readable: 0 records\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  const std::string cut = write("orb_log_p0_01", Bytes(100, 1), {});
  EXPECT_NE(runOrblog({"info", "--key", keyPair().path(), cut})
                .out.find("  key:      2048 bits, no header to try it on\n"),
            std::string::npos);
}

TEST_F(OrblogInfo, KeyThatDoesNotFitIsSaid) {
  static const RsaKeyPair other(2048);
  const std::string file = write("orb_log_p0_00", keyPair().header(keyOf(1)), {first});
  const Result result = runOrblog({"info", "--key", other.path(), file});
  EXPECT_NE(result.out.find("  key:      2048 bits, does not fit\n"
                            "  readable: 0 records\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.err.find("orblog: " + file + ": offset 0: the header gives no session key"),
            std::string::npos);
  EXPECT_EQ(result.status, 1);
}

TEST_F(OrblogInfo, HeaderOfZerosAndNoHeaderAreTold) {
  const std::string zeros = write("orb_log_p0_00", Bytes(512), {first});
  const std::string bare = write("orb_log_p0_01", {}, std::vector<std::string>(20, first));
  const Result result = runOrblog({"info", zeros, bare});
  EXPECT_NE(result.out.find("  header:   zeros, the session key is lost\n"
                            "  records:  1 by their lengths\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("  header:   none\n"
                            "  records:  20 by their lengths\n"),
            std::string::npos)
      << result.out;
}

TEST_F(OrblogInfo, CutRecordIsNamedWithItsOffset) {
  const std::string file = write("orb_log_p0_00", keyPair().header(keyOf(1)), {first, last});
  fs::resize_file(file, fs::file_size(file) - 1);
  const Result result = runOrblog({"info", file});
  EXPECT_EQ(result.err, "orblog: " + file + ": offset " + std::to_string(542 + first.size()) +
                            ": no whole record begins here\n");
  EXPECT_EQ(result.status, 1);
}

TEST(OrblogHelp, EveryOptionIsInTheManPageWithAllItsNames) {
  Bytes bytes = readFile(built(ORBLOG_MAN_PAGE));
  std::string page(bytes.begin(), bytes.end());
  page.erase(std::remove(page.begin(), page.end(), '\\'), page.end());
  size_t options = 0;
  for (const char* command : {"", "decrypt", "info", "keygen"}) {
    std::vector<std::string> arguments = {command, "--help"};
    if (arguments[0].empty()) arguments.erase(arguments.begin());
    const Result result = runOrblog(arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("  -", 0) != 0) continue;  // "  -k, --key FILE   The key"
      ++options;
      const size_t start = line.find("--");
      const std::string longName = line.substr(start, line.find(' ', start) - start);
      const std::string before = start == 2 ? "BR " : line.substr(2, 2) + " \", \" ";
      EXPECT_NE(page.find(before + longName), std::string::npos) << line;
    }
  }
  EXPECT_EQ(options, 26u);
}

TEST(OrblogHelp, VersionIsPrinted) {
  const Result result = runOrblog({"--version"});
  EXPECT_EQ(result.out.rfind("orblog ", 0), 0u);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '.'), 2);
  EXPECT_EQ(result.status, 0);
}

}  // namespace
