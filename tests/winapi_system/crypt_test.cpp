/*
 * Checks CryptProtectData and CryptUnprotectData, which seal data with a per-user key file under
 * XDG_CONFIG_HOME, here a folder inside each test's temporary folder set in SetUp. The first
 * protect call makes the key with mode 0600; the tests check the sealed block's header and size,
 * refusal of changed, cut, foreign, wrongly salted or other-key blocks, and refusal of any key
 * file or key folder that others could plant, read or change. Every refusal of a block must set
 * ERROR_INVALID_DATA.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <windows.h>

#include "ScopedEnv.h"
#include "TempFolder.h"

using testsupport::TempFolder;

namespace {

class CryptTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("XDG_CONFIG_HOME", (temp_.posix() + "/config").c_str()); }

  std::string KeyFile() const { return temp_.posix() + "/config/velquin/protect.key"; }

  // DATA_BLOB takes a non-const pointer, hence the const_cast; the sealed bytes are copied out
  // before the buffer is freed with LocalFree.
  static std::string Protect(const std::string& plain, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    EXPECT_TRUE(CryptProtectData(&in, u"password", entropy, nullptr, nullptr, 0, &out));
    std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return sealed;
  }

  // The plain text, or "<refused>" with the last error checked.
  static std::string Unprotect(const std::string& sealed, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(sealed.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
    DATA_BLOB out{};
    // The non-null starting value lets the check below prove that the call writes nullptr into the
    // description.
    LPWSTR description = reinterpret_cast<LPWSTR>(1);
    if (!CryptUnprotectData(&in, &description, entropy, nullptr, nullptr, 0, &out)) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
      return "<refused>";
    }
    EXPECT_EQ(description, nullptr);
    std::string plain(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return plain;
  }

  TempFolder temp_;
  ScopedEnv env_;
};

TEST_F(CryptTest, RoundTripKeepsTheSecretOutOfTheBlock) {
  const std::string secret("p\0ssw\xC3\xB6rd-1234", 14);
  std::string sealed = Protect(secret);
  // The block is 44 bytes longer than the secret, so this 14-byte secret, which holds a NUL, seals
  // to 58 bytes.
  EXPECT_EQ(sealed.size(), secret.size() + 44);
  EXPECT_EQ(sealed.substr(0, 4), "VQP1");
  // A piece of the secret must not appear anywhere in the sealed block.
  EXPECT_EQ(sealed.find("ssw"), std::string::npos);
  EXPECT_NE(Protect(secret), sealed);  // a fresh nonce every time
  EXPECT_EQ(Unprotect(sealed), secret);
  EXPECT_EQ(Unprotect(Protect("")), "");

  struct stat info;
  ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
  // Only the owner's read and write bits may be set on the key that protecting made.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CryptTest, TamperedPlainAndForeignBlocksAreRefused) {
  std::string sealed = Protect("secret");
  // One bit is flipped in turn near the start, in the middle and in the last byte, and each change
  // must be refused.
  for (size_t at : {size_t{5}, size_t{30}, sealed.size() - 1}) {
    std::string tampered = sealed;
    tampered[at] ^= 0x01;
    EXPECT_EQ(Unprotect(tampered), "<refused>") << "byte " << at;
  }
  // A block cut by one byte, one holding only the header, and plain UTF-16 text are all refused
  // too.
  EXPECT_EQ(Unprotect(sealed.substr(0, sealed.size() - 1)), "<refused>");
  EXPECT_EQ(Unprotect(std::string("p\0l\0a\0i\0n\0", 10)), "<refused>");  // plain UTF-16
  EXPECT_EQ(Unprotect("VQP1"), "<refused>");

  BYTE salt[] = {1, 2, 3};
  DATA_BLOB entropy{3, salt};
  std::string salted = Protect("secret", &entropy);
  // A block sealed with entropy opens only when the same entropy is given again.
  EXPECT_EQ(Unprotect(salted), "<refused>");
  EXPECT_EQ(Unprotect(salted, &entropy), "secret");

  // Another user's key (here: a new key) cannot open the block.
  ASSERT_EQ(unlink(KeyFile().c_str()), 0);
  // With the key file gone a new key is in use, and it does not open the old block.
  EXPECT_EQ(Unprotect(sealed), "<refused>");
}

TEST_F(CryptTest, KeyOthersCanReadIsNotUsed) {
  Protect("x");
  ASSERT_EQ(chmod(KeyFile().c_str(), 0644), 0);
  DATA_BLOB in{1, reinterpret_cast<BYTE*>(const_cast<char*>("x"))};
  DATA_BLOB out{};
  // The key at mode 0644 is neither used nor replaced, so protecting fails with
  // ERROR_ACCESS_DENIED.
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Protects one byte; the last error, or ERROR_SUCCESS. A pipe planted at the
// key's name would block a reader forever: a watchdog that opens its other
// end unblocks the call, and is counted as a failure.
DWORD ProtectOnce(const std::string& keyFile, bool& blocked) {
  std::promise<DWORD> done;
  std::future<DWORD> result = done.get_future();
  // The call runs on its own thread so this thread can stop waiting after 10 seconds; its result
  // comes back through the promise.
  std::thread call([&] {
    DATA_BLOB in{1, reinterpret_cast<BYTE*>(const_cast<char*>("x"))};
    DATA_BLOB out{};
    BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // On failure out.pbData stays null, and LocalFree(nullptr) returns nullptr, as
    // BadArgumentsFail checks.
    LocalFree(out.pbData);
    done.set_value(error);
  });
  blocked = result.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  // Opening the write end without blocking releases a reader stuck opening the pipe, so the join
  // below returns.
  if (blocked) close(open(keyFile.c_str(), O_WRONLY | O_NONBLOCK));
  call.join();
  return result.get();
}

TEST_F(CryptTest, KeysAndFoldersOthersCouldPlantOrChangeAreRefused) {
  const std::string folder = temp_.posix() + "/config/velquin";
  const std::string goodKey = temp_.posix() + "/good.key";
  {
    std::ofstream(goodKey) << std::string(32, 'k');
    chmod(goodKey.c_str(), 0600);
  }
  struct Case {
    const char* name;
    std::function<void(const std::string& key)> plant;
    DWORD error;
  } cases[] = {
      {"a fresh folder", [](const std::string&) {}, ERROR_SUCCESS},
      {"a pipe at the key's name", [](const std::string& key) { mkfifo(key.c_str(), 0600); },
       ERROR_ACCESS_DENIED},
      {"a folder at the key's name", [](const std::string& key) { mkdir(key.c_str(), 0700); },
       ERROR_ACCESS_DENIED},
      {"a link to a good key",
       [&](const std::string& key) { symlink(goodKey.c_str(), key.c_str()); }, ERROR_ACCESS_DENIED},
      {"a key others can read", [&](const std::string& key) {
         std::ofstream(key) << std::string(32, 'k');
         chmod(key.c_str(), 0640);
       }, ERROR_ACCESS_DENIED},
      {"a folder all can write", [&](const std::string&) { chmod(folder.c_str(), 0777); },
       ERROR_ACCESS_DENIED},
      {"a folder the group can write", [&](const std::string&) { chmod(folder.c_str(), 0770); },
       ERROR_ACCESS_DENIED},
      {"a shared folder with the sticky bit", [&](const std::string&) { chmod(folder.c_str(), 01777); },
       ERROR_ACCESS_DENIED},
      {"a folder others can only read", [&](const std::string&) { chmod(folder.c_str(), 0755); },
       ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh key folder with mode 0700 and no key in it.
    std::filesystem::remove_all(temp_.posix() + "/config");
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0700);
    c.plant(KeyFile());
    bool blocked = false;
    EXPECT_EQ(ProtectOnce(KeyFile(), blocked), c.error) << c.name;
    EXPECT_FALSE(blocked) << c.name;
    struct stat info;
    // After a refusal, whatever is at the key's name must not look like a freshly made key: a
    // regular file of 32 bytes with no group or other bits. lstat sees a planted link itself, not
    // its target.
    if (c.error != ERROR_SUCCESS && lstat(KeyFile().c_str(), &info) == 0) {
      EXPECT_FALSE(S_ISREG(info.st_mode) && info.st_size == 32 && (info.st_mode & 077) == 0)
          << c.name << ": no key is made in its place";
    }
  }
}

TEST_F(CryptTest, BadArgumentsFail) {
  DATA_BLOB out{};
  // A null input blob, and a blob claiming 5 bytes with no data, are both refused as invalid
  // parameters.
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DATA_BLOB dangling{5, nullptr};
  EXPECT_FALSE(CryptUnprotectData(&dangling, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

}  // namespace
