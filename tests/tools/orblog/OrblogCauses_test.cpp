// SPDX-License-Identifier: Apache-2.0
// Copyright (c) 2026 The OrbSdlSdk authors
// Messages name the right cause out of several possible ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "OrblogFiles.h"
#include "OrblogRun.h"

using namespace orblogtest;

namespace {

class OrblogCauses : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return (logs / name).string(); }
  std::string write(const std::string& name, const Bytes& bytes) const {
    writeFile(logs / name, bytes);
    return path(name);
  }
  std::string write(const std::string& name, const std::string& text) const {
    return write(name, Bytes(text.begin(), text.end()));
  }
  static Bytes logFor(const RsaKeyPair& pair) {
    Bytes bytes = pair.header(keyOf(1));
    Sealer sealer(keyOf(1));
    for (int i = 0; i < 5; ++i) bytes += sealer.record(lineAt("10:00:01.000", "one"));
    return bytes;
  }
  static Result decrypt(const std::string& key, std::vector<std::string> more) {
    more.insert(more.begin(), {"decrypt", "--key", key});
    return runOrblog(more);
  }
  static void expectFault(const Result& result, const std::string& err) {
    EXPECT_EQ(result.err, "orblog: " + err + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 1);
  }

  TemporaryDirectory logs;
};

TEST_F(OrblogCauses, KeyOfAnotherSizeIsNamedWithBoth) {
  static const RsaKeyPair larger(3072);
  const std::string file = write("orb_log_p0_00", logFor(keyPair()));
  expectFault(
      decrypt(larger.path(), {file}),
      file + ": offset 0: made for another private key, of up to 2048 bits; this one has 3072");
  const std::string other = write("orb_log_p0_01", logFor(larger));
  expectFault(
      decrypt(keyPair().path(), {other}),
      other + ": offset 0: made for another private key, of up to 3072 bits; this one has 2048");
}

TEST_F(OrblogCauses, OneFileAloneCannotTellAnotherKeyFromADamagedHeader) {
  static const RsaKeyPair another(2048);
  const std::string reason =
      ": offset 0: the header gives no session key with this private key: the header is damaged, "
      "or the file was written for another key; the records after it are correct";
  const std::string file = write("orb_log_p0_00", logFor(another));
  expectFault(decrypt(keyPair().path(), {file}), file + reason);
  for (const size_t at : {size_t{0}, size_t{100}, size_t{255}}) {
    Bytes bytes = logFor(keyPair());
    bytes[at] ^= 1;
    const std::string damaged = write("orb_log_p0_01", bytes);
    expectFault(decrypt(keyPair().path(), {damaged}), damaged + reason);
    Start start;
    start.input = damaged;
    expectFault(runOrblog({"decrypt", "-k", keyPair().path(), "-"}, start),
                "standard input" + reason);
  }
}

TEST_F(OrblogCauses, DamageBehindTheWrappedKeyDoesNoHarm) {
  Bytes bytes = logFor(keyPair());
  bytes[256] ^= 1;
  bytes[511] ^= 0x80;
  const Result result = decrypt(keyPair().path(), {write("orb_log_p0_00", bytes)});
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 5) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST_F(OrblogCauses, DamagedHeaderIsCertainBesideAFileOfTheSameRun) {
  const std::string good = write("orb_log_p0_00", logFor(keyPair()));
  Bytes bytes = logFor(keyPair());
  bytes[100] ^= 1;
  const std::string bad = write("orb_log_p0_01", bytes);
  const std::string reason = "orblog: " + bad +
                             ": offset 0: the header is damaged and gives no session key; the "
                             "records after it have the session key of " +
                             good + "\n";
  const Result result = decrypt(keyPair().path(), {bad, good});
  EXPECT_EQ(result.err, reason);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 10) << result.out;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(runOrblog({"info", "-k", keyPair().path(), bad, good}).err, reason);
}

TEST_F(OrblogCauses, KeyThatOpensOtherFilesIsSaid) {
  const std::string good = write("orb_log_p0_00", logFor(keyPair()));
  Bytes bytes = keyPair().header(keyOf(9));
  Sealer sealer(keyOf(9));
  for (int i = 0; i < 5; ++i) bytes += sealer.record("x");
  bytes[100] ^= 1;
  const std::string bad = write("orb_log_p0_01", bytes);
  EXPECT_EQ(decrypt(keyPair().path(), {good, bad}).err,
            "orblog: " + bad +
                ": offset 0: the header gives no session key with this private key, which fits "
                "other given files: the header is damaged, or made for another key\n");
}

TEST_F(OrblogCauses, WhatIsNoLogIsSaid) {
  const std::string text = ": a text file, not an encrypted log file";
  const std::string longText = write("long", std::string(3000, 'x') + "\n"),
                    shortText = write("short", "hello\n");
  expectFault(decrypt(keyPair().path(), {longText}), longText + ": offset 0" + text);
  expectFault(decrypt(keyPair().path(), {shortText}), shortText + ": offset 0" + text);
  const std::string other = write("other", Bytes(5000, 0xFE));
  expectFault(decrypt(keyPair().path(), {other}),
              other +
                  ": offset 0: not an encrypted log file, or damaged from its start: it begins "
                  "neither with a header nor with a record");
  for (const std::vector<std::string>& key :
       {std::vector<std::string>{}, {"--key", keyPair().path()}}) {
    std::vector<std::string> arguments = {"info", longText};
    arguments.insert(arguments.end(), key.begin(), key.end());
    const Result info = runOrblog(arguments);
    EXPECT_EQ(info.out, longText + ": 3001 bytes\n");
    EXPECT_EQ(info.err, "orblog: " + longText + text + "\n");
    EXPECT_EQ(info.status, 1);
  }
}

TEST_F(OrblogCauses, TextThroughStandardInputIsSaid) {
  Start start;
  start.input = write("text", std::string(3000, 'x'));
  expectFault(runOrblog({"decrypt", "-k", keyPair().path(), "-"}, start),
              "standard input: offset 0: a text file, not an encrypted log file");
}

TEST_F(OrblogCauses, EmptyStandardInputIsSaid) {
  const std::string empty = write("empty", Bytes());
  const Result file = decrypt(keyPair().path(), {empty});
  Start start;
  start.input = empty;
  const Result input = runOrblog({"decrypt", "-k", keyPair().path(), "-"}, start);
  EXPECT_EQ(input.err, "orblog: standard input: empty, it ended before its first byte\n");
  EXPECT_EQ(input.out + file.out, "");
  EXPECT_EQ(input.status, 0);
  EXPECT_EQ(file.status, input.status);
}

TEST_F(OrblogCauses, WhatIsNoPrivateKeyIsSaid) {
  const std::string file = write("orb_log_p0_00", logFor(keyPair()));
  const std::string damaged =
      write("damaged.pem", "-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n");
  const std::string certificate =
      write("c.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
  const std::string noPem = write("no.pem", "hello\n");
  expectFault(decrypt(damaged, {file}), damaged + ": a private key, but a damaged one");
  expectFault(decrypt(certificate, {file}), certificate + ": in PEM form, but no private key");
  expectFault(decrypt(noPem, {file}), noPem + ": not a private key in PEM form");
  expectFault(decrypt(keyPair().publicPath(), {file}),
              keyPair().publicPath() +
                  ": a public key; logs are opened by the private key that belongs to it");
  expectFault(decrypt(logs.string(), {file}), logs.string() + ": " + std::strerror(EISDIR));
  expectFault(decrypt(path("missing"), {file}),
              "cannot open " + path("missing") + ": " + std::strerror(ENOENT));
  expectFault(decrypt("/dev/zero", {file}), "/dev/zero: not a private key in PEM form");
}

TEST_F(OrblogCauses, WhatIsNoPassphraseIsSaid) {
  const std::string file = write("orb_log_p0_00", logFor(keyPair()));
  const auto refusal = [&](const std::string& passphrase) {
    return decrypt(keyPair().path(), {"--passphrase-file", passphrase, file});
  };
  const std::string empty = write("empty", "\nsecond\n"),
                    tooLong = write("long", std::string(1024, 'x'));
  expectFault(refusal(empty), empty + ": the first line is empty, so it is no passphrase");
  expectFault(refusal(tooLong),
              tooLong + ": the first line is longer than 1023 bytes, so it is no passphrase");
  expectFault(refusal(logs.string()), logs.string() + ": " + std::strerror(EISDIR));
  expectFault(refusal(path("missing")),
              "cannot open " + path("missing") + ": " + std::strerror(ENOENT));
}

TEST_F(OrblogCauses, WithoutATerminalThePassphraseFileIsNamed) {
  const std::string locked = path("locked.pem");
  ASSERT_TRUE(shell("openssl pkcs8 -topk8 -v2 aes-256-cbc -passout pass:secret -in " +
                    keyPair().path() + " -out " + locked));
  const std::string reason =
      locked +
      ": the key is encrypted and there is no passphrase: there is no terminal to ask for it; give "
      "--passphrase-file";
  expectFault(decrypt(locked, {path("any")}), reason);
  expectFault(runOrblog({"info", "-k", locked, path("any")}), reason);
}

TEST_F(OrblogCauses, FollowSaysThatItWaits) {
  const std::string file = path("orb_log_p0_00");
  Orblog program({"decrypt", "-f", "-k", keyPair().path(), file, path("")});
  ASSERT_TRUE(program.waitForErr("orblog: " + file + ": " + std::strerror(ENOENT) + "; waiting\n"));
  ASSERT_TRUE(program.waitForErr(": no log files in this directory; waiting\n"));
  // The file is complete when it gets its name, because the reader waits for the name.
  write("new", logFor(keyPair()));
  fs::rename(path("new"), file);
  ASSERT_TRUE(program.waitForOut("one\n"));
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(), 0);
}

TEST_F(OrblogCauses, FullDiskIsToldOnce) {
  const std::string file = write("orb_log_p0_00", logFor(keyPair()));
  Start full;
  full.output = "/dev/full";
  const std::string begin = "orblog: standard output: ";
  const std::string err = begin + std::strerror(ENOSPC) + "\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"decrypt", "-k", keyPair().path(), file},
        {"decrypt", "-k", keyPair().path(), "-j", "-n", "2", file},
        {"info", "-k", keyPair().path(), file},
        {"keygen", "--bits", "2048", "-o", path("keys")},
        {"--help"},
        {"decrypt", "--help"},
        {"info", "--help"},
        {"keygen", "--help"},
        {"--version"}}) {
    const Result result = runOrblog(arguments, full);
    const bool printsLines = arguments[0] == "decrypt" && arguments.size() > 2;
    EXPECT_TRUE(!printsLines || result.err == err) << result.err;
    EXPECT_EQ(result.err.rfind(begin, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.status, 1) << arguments[0];
  }
}

// The behaviour with a closed pipe as in the man page.
TEST_F(OrblogCauses, ReaderThatGoesAwayEndsItSilently) {
  const std::string file = write("orb_log_p0_00", logFor(keyPair()));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"decrypt", "-k", keyPair().path(), file},
        {"info", "-k", keyPair().path(), file},
        {"--help"}}) {
    Start closed;
    closed.closesOutput = true;
    Orblog ended(arguments, closed);
    EXPECT_EQ(ended.wait(), -1);
    EXPECT_EQ(ended.endedBy(), SIGPIPE) << arguments[0];
    EXPECT_EQ(ended.err(), "");
    closed.ignoresPipe = true;
    const Result result = runOrblog(arguments, closed);
    EXPECT_EQ(result.status, arguments.size() > 1 && arguments[0] == "decrypt" ? 1 : 0)
        << arguments[0];
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
