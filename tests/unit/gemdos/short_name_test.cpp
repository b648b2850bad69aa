#include "gemdos/short_name.h"

#include <gtest/gtest.h>

namespace retrodisk::gemdos {
namespace {

struct Case {
    const char* given;
    const char* stored;  // the 11 bytes; empty when no name is left
    bool exact;
};

// What put, mkdir and the mount store for the names people have; every stored
// name is one fsck.fat takes.
TEST(ShortName, NamesPeopleHave) {
    const Case cases[] = {
        {"GAME.PRG", "GAME    PRG", true},
        {"readme.txt", "README  TXT", true},  // case alone is no change
        {"ABCDEFGH.TOS", "ABCDEFGHTOS", true},
        {"averylongname.prg", "AVERYLONPRG", false},
        {"My File.longext", "MY_FILE LON", false},
        {"a*b?c:d.t|x", "A_B_C_D T_X", false},
        {"x[1].txt", "X_1_    TXT", false},
        {"\xE5\xB1\xB1.txt", "_       TXT", false},  // UTF-8 that begins with 0xE5
        {"\xE5.txt", "_       TXT", false},          // Latin-1 a-ring: never the deleted mark
        {"\xC3\xA5pfel", "_PFEL      ", false},
        {".profile", "PROFILE    ", false},
        {".git", "GIT        ", false},
        {"v1.2.txt", "V12     TXT", false},
        {"a.b.c", "AB      C  ", false},
        {"my dir", "MY_DIR     ", false},
        {"    X", "X          ", false},
        {"name.", "NAME       ", false},
        {"~tilde", "~TILDE     ", true},
        {".", "", false},
        {"..", "", false},
        {"...", "", false},
        {"", "", false},
        {".txt", "TXT        ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const ShortName name = short_name(c.given);
        EXPECT_EQ(*c.stored != '\0', name.valid);
        if (!name.valid) continue;
        EXPECT_EQ(c.stored, stored_text(name.stored));
        EXPECT_EQ(c.exact, name.exact);
        EXPECT_TRUE(valid_short_name(name.stored));
    }
}

TEST(ShortName, WhatFsckTakes) {
    const std::pair<const char*, bool> cases[] = {
        {"README  TXT", true}, {"\x05" "ABC    TXT", true}, {"\xE5" "ABC    TXT", false},
        {" ABC    TXT", false}, {"MY DIR     ", false}, {"A.B     TXT", false},
        {"ABC     T T", false}, {"\x86" "BC       ", false}, {"A*B        ", false},
    };
    for (const auto& [bytes, valid] : cases) {
        StoredName name;
        std::copy_n(bytes, 11, name.begin());
        EXPECT_EQ(valid, valid_short_name(name)) << bytes;
    }
}

}  // namespace
}  // namespace retrodisk::gemdos
