/*
 * Exercises the SQLite-backed rule and string-set databases on files in temporary directories.
 * Tests prepare or alter a file through the tavtest helpers, apart from the object under test, and
 * then compare returned values, the code or text of a thrown error, and the lines held by
 * LogCapture. RuleDatabaseTest supplies a path and a sample rule, ImageTest adds a staging
 * directory of its own, and StringSetTest covers the private database. The place of a LogCapture
 * matters: it stands before the constructor when the opening lines are to be counted, and after it
 * when they would get in the way.
 */
#include "libtav/Database.h"
#include "support/RuleDatabase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using tavtest::LogCapture;
using tavtest::ScopedEnv;
using tavtest::TempDir;

namespace {

typedef std::vector<std::string> Strings;

// Keeps the captured order and drops lines of modules other than 1, so that they can't disturb the
// counts.
std::vector<tavtest::LogLine> linesAt(const LogCapture& log, int level)
{
    std::vector<tavtest::LogLine> out;
    for (const auto& line : log.lines())
        if (line.module == 1 && line.level == level)
            out.push_back(line);
    return out;
}

// Runs a stored rule with the given integer argument and returns its integer result.
long runRule(const Function& rule, int argument)
{
    ExecutionContext ctx;
    // Lua's calling order: the function goes on the stack first, then its argument. The call
    // replaces both with one result, which is why the result is read at index -1.
    luabind::push<IFunction const>(ctx.luaState, rule);
    lua_pushinteger(ctx.luaState, argument);
    ctx.stackCall(1, 1);
    return lua_tointeger(ctx.luaState, -1);
}

// The path is only a name until a test creates the file. It is declared after dir because its
// initializer uses dir. The sample is a chunk that returns the rule and keeps a local in it:
// argument 2 gives 40 + 2 = 42, which also shows that the chunk itself was run.
class RuleDatabaseTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("rules.db");
    const std::string source = "local base = 40 return function(x) return base + x end";
};

TEST_F(RuleDatabaseTest, LoadsRulesByNameOncePerObject)
{
    std::string binary = tavtest::precompileLua(source);
    // Makes sure the sample has a zero byte; otherwise the comparison below would not show that
    // bytecode is kept by length and not cut like a C string.
    ASSERT_NE(binary.find('\0'), std::string::npos);
    tavtest::makeRuleDatabase(path, {{"source", source}, {"binary", binary}});

    LogCapture log;
    DecisionMakingDatabase db(path);
    Strings names = db.functionNames;
    // Sorted because the order of the names is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"binary", "source"}));
    // Opening logs one level 4 line per stored rule, here two.
    EXPECT_EQ(linesAt(log, 4).size(), 2u);

    Function fromSource = db.loadFunctionByName("source", true);
    Function fromBinary = db.loadFunctionByName("binary", true);
    EXPECT_EQ(fromSource.bytecode, source);
    EXPECT_EQ(fromBinary.bytecode, binary);  // zero bytes and all
    EXPECT_EQ(runRule(fromSource, 2), 42);
    EXPECT_EQ(runRule(fromBinary, 2), 42);

    // The table is read once per object: a changed row is seen only by a new object.
    tavtest::sqlExec(path, "UPDATE functions SET bytecode = 'return function() return 1 end' WHERE name = 'source'");
    EXPECT_EQ(db.loadFunctionByName("source", true).bytecode, source);
    EXPECT_EQ(DecisionMakingDatabase(path).loadFunctionByName("source", true).bytecode,
              "return function() return 1 end");
}

// The second argument decides what a missing rule means: false gives the source of an empty
// function and logs nothing, true throws. The quote and semicolon in the second name show that it
// reaches the message unchanged.
TEST_F(RuleDatabaseTest, MissingRule)
{
    tavtest::makeRuleDatabase(path, {{"present", source}});
    DecisionMakingDatabase db(path);
    LogCapture log;
    EXPECT_EQ(db.loadFunctionByName("absent", false).bytecode, "return function() end");
    EXPECT_TRUE(log.lines().empty());
    try {
        db.loadFunctionByName("it's; absent", true);
        FAIL() << "no exception";
    } catch (const DecisionMakingDatabase::FunctionNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Function not found: it's; absent");
    }
}

TEST_F(RuleDatabaseTest, RuleTableThatCannotBeReadLeavesNoCache)
{
    tavtest::makeRuleDatabase(path, {{"r", source}});
    DecisionMakingDatabase db(path);
    // Renamed after the constructor has run, so the failure hits the first load, which is when the
    // rule table is read into the cache.
    tavtest::sqlExec(path, "ALTER TABLE functions RENAME TO gone");
    try {
        db.loadFunctionByName("r", true);
        FAIL() << "no exception";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code, SQLITE_ERROR);
    }
    tavtest::sqlExec(path, "ALTER TABLE gone RENAME TO functions");
    EXPECT_EQ(db.loadFunctionByName("r", true).bytecode, source);  // read again, not an empty cache
}

// The fallback database has its own schema, so string sets and rule lookups work on it, while path
// still holds the name that was asked for.
TEST_F(RuleDatabaseTest, MissingFileGivesAnEmptyRuleDatabaseInMemory)
{
    std::string missing = dir.file("no/such.db");
    LogCapture log;
    DecisionMakingDatabase db(missing);
    ASSERT_EQ(linesAt(log, 0).size(), 1u);
    EXPECT_EQ(linesAt(log, 0)[0].text, "Can't open '" + missing + "'.\n");
    EXPECT_TRUE(db.functionNames.empty());
    EXPECT_EQ(db.path, missing);
    EXPECT_FALSE(tavtest::fileExists(missing));

    db.insertIntoStringSet("hosts", "a.example");
    EXPECT_EQ(db.loadStringSet("hosts", false), Strings{"a.example"});
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.db, "select name, value from settings", -1, &st, nullptr), SQLITE_OK);
    // The settings table holds exactly one row: the first step yields it and the second must
    // report the end.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_string(st, 0) + "=" + sqlite3_column_string(st, 1), "version=0");
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    EXPECT_EQ(db.loadFunctionByName("any", false).bytecode, Function::EmptyFunction.bytecode);
}

// The content lacks SQLite's file header. The error has to come out of the constructor, as nothing
// else is called on the object.
TEST_F(RuleDatabaseTest, FileThatIsNotADatabase)
{
    tavtest::writeFile(path, std::string(4096, 'x'));
    try {
        DecisionMakingDatabase db(path);
        FAIL() << "no exception";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code, SQLITE_NOTADB);
    }
}

// Points TAV_TMP_DIR at an otherwise empty directory, so a staging file left behind shows up in
// its listing. The setting is declared after tmp because its initializer uses the path.
class ImageTest : public RuleDatabaseTest {
protected:
    TempDir tmp;
    ScopedEnv tmpSetting{"TAV_TMP_DIR", tmp.path()};
};

TEST_F(ImageTest, OpensAnInMemoryCopyAndLeavesNoFile)
{
    tavtest::makeRuleDatabase(path, {{"one", source}, {"two", "return 2"}, {"three", "return 3"}},
                              {{"hosts", "a.example"}});
    std::string image = tavtest::readFile(path);
    LogCapture log;
    DecisionMakingDatabase db(image.data(), static_cast<unsigned>(image.size()));
    EXPECT_EQ(db.functionNames.size(), 3u);
    EXPECT_EQ(linesAt(log, 4).size(), 3u);
    EXPECT_TRUE(linesAt(log, 0).empty());
    EXPECT_TRUE(tavtest::listDirectory(tmp.path()).empty());
    // A database built from bytes has no file name to report.
    EXPECT_EQ(db.path, "");
    EXPECT_EQ(runRule(db.loadFunctionByName("one", true), 1), 41);
    EXPECT_TRUE(db.stringIsInSet("hosts", "a.example", true));

    // The copy is independent of the file it came from.
    tavtest::sqlExec(path, "DELETE FROM string_set_items");
    // Goes into the memory copy only: the copy still has "a.example" after the file lost it, and
    // the file never receives "b.example".
    db.insertIntoStringSet("hosts", "b.example");
    EXPECT_EQ(db.loadStringSet("hosts", false), (Strings{"a.example", "b.example"}));
    EXPECT_TRUE(tavtest::sqlColumn(path, "select value from string_set_items").empty());
}

// SQLite keeps side files next to a database in WAL mode, so the empty listing has to cover those
// as well as the staged image itself.
TEST_F(ImageTest, WalModeImageInAnyDirectoryLeavesNoFile)
{
    tavtest::makeRuleDatabase(path, {{"r", source}});
    tavtest::sqlExec(path, "PRAGMA journal_mode=WAL");
    std::string image = tavtest::readFile(path);
    ASSERT_EQ(image.substr(18, 2), "\x02\x02");  // the header asks for WAL mode
    // These names hold characters with a meaning of their own in a URI (?, # and %) or in an SQL
    // string (the quote). A staging path must be taken literally whichever way it is handed to
    // SQLite.
    for (const char* name : {"plain", "a?b=1", "x#y", "100%25 done", "it's"}) {
        SCOPED_TRACE(name);
        std::string stage = tmp.file(name);
        ASSERT_EQ(mkdir(stage.c_str(), 0700), 0);
        // Overrides the fixture's setting for one round of the loop.
        ScopedEnv setting("TAV_TMP_DIR", stage);
        DecisionMakingDatabase db(image.data(), static_cast<unsigned>(image.size()));
        EXPECT_EQ(db.functionNames, Strings{"r"});
        EXPECT_EQ(db.loadFunctionByName("r", true).bytecode, source);
        EXPECT_TRUE(tavtest::listDirectory(stage).empty());
    }
}

// Three ways to fail: no bytes at all, bytes without the SQLite header, and a valid image cut
// after its 100-byte header, so that the first page is incomplete. The expected texts tell a
// failed copy into memory from the other failure.
TEST_F(ImageTest, BadImagesThrowAndLeaveNoFile)
{
    std::string valid;
    {
        tavtest::makeRuleDatabase(path, {{"r", source}});
        valid = tavtest::readFile(path);
    }
    struct Case {
        std::string image;
        int code;
        std::string what;
    } cases[] = {
        {"", SQLITE_ERROR, "SQLite error (some SQLite function returned 1)"},
        {std::string(1024, '\0') + "not a database", SQLITE_NOTADB,
         "Could not copy DB to memory (some SQLite function returned 26)"},
        {valid.substr(0, 100), SQLITE_CORRUPT, "Could not copy DB to memory (some SQLite function returned 11)"},
    };
    for (const Case& c : cases) {
        // The sizes 0, 1038 and 100 differ, so the trace identifies the case.
        SCOPED_TRACE(c.image.size());
        try {
            DecisionMakingDatabase db(c.image.data(), static_cast<unsigned>(c.image.size()));
            ADD_FAILURE() << "no exception";
        } catch (const SQLiteError& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(std::string(e.what()), c.what);
        }
        // Checked after the throw: the staging file must be gone on the failure path too.
        EXPECT_TRUE(tavtest::listDirectory(tmp.path()).empty());
    }
}

TEST_F(ImageTest, TemporaryDirectoryThatCannotTakeAFile)
{
    // The directory is never created, so the failure comes from making the temporary file, before
    // the one-byte image matters.
    ScopedEnv missing("TAV_TMP_DIR", tmp.file("missing"));
    std::string image = "x";
    try {
        DecisionMakingDatabase db(image.data(), 1);
        FAIL() << "no exception";
    } catch (const SQLiteError&) {
        // This handler stands first so that an SQLite error is reported as the wrong kind and not
        // merely as a wrong message.
        FAIL() << "wrong exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't create temporary file in " + tmp.file("missing"));
    }
}

class StringSetTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("private.db");
};

TEST_F(StringSetTest, PrivateDatabaseIsCreatedWithItsSchema)
{
    LogCapture log;
    {
        PrivateDatabase db(path);
        EXPECT_EQ(db.path, path);
    }
    // The failed open is logged even though creating the file then succeeds; a second line would
    // mean that creation failed too.
    EXPECT_EQ(log.texts(), Strings{"Can't open '" + path + "'.\n"});
    Strings objects = tavtest::sqlColumn(path, "select name from sqlite_master order by name");
    // The autoindex is the one SQLite makes by itself for a UNIQUE or PRIMARY KEY constraint,
    // which REPLACE relies on to avoid duplicate rows.
    EXPECT_EQ(objects, (Strings{"data", "sqlite_autoindex_string_set_items_1", "string_set_items",
                                "string_set_items_set_name_index"}));

    log.clear();
    PrivateDatabase again(path);  // an existing database is opened as it is
    again.insertIntoStringSet("s", "v");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(again.stringIsInSet("s", "v", false));
}

// SQLite takes a zero-length file for a valid empty database, so opening succeeds and the creation
// step with its schema is not reached. An insert then only logs the error, while a read throws it.
TEST_F(StringSetTest, ExistingEmptyFileGetsNoSchema)
{
    tavtest::writeFile(path, "");
    PrivateDatabase db(path);
    LogCapture log;
    db.insertIntoStringSet("s", "v");
    ASSERT_EQ(linesAt(log, 0).size(), 1u);
    EXPECT_EQ(linesAt(log, 0)[0].text,
              "Error #no such table: string_set_items while run query: "
              "REPLACE INTO string_set_items (set_name, value) VALUES (?, ?)\n");
    try {
        db.loadStringSet("s", true);
        FAIL() << "no exception";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code, SQLITE_ERROR);
    }
    EXPECT_EQ(tavtest::readFile(path), "");
}

// Both attempts are logged in order, first opening and then creating. The memory database that
// follows has the schema, or the insert and the read below would fail.
TEST_F(StringSetTest, UncreatableFileFallsBackToMemory)
{
    std::string bad = dir.file("missing/private.db");
    LogCapture log;
    PrivateDatabase db(bad);
    EXPECT_EQ(log.texts(), (Strings{"Can't open '" + bad + "'.\n", "Can't create '" + bad + "'.\n"}));
    db.insertIntoStringSet("s", "v");
    EXPECT_EQ(db.loadStringSet("s", true), Strings{"v"});
}

// Set names and values must be treated as data, never as SQL text. The length 9 keeps the zero
// byte and the four letters after it, and the empty string is a value like the others.
TEST_F(StringSetTest, ValuesAreStoredExactly)
{
    PrivateDatabase db(path);
    const Strings values = {
        "it's \"quoted\"; and; more",
        "x'); DROP TABLE string_set_items; --",
        std::string("zero\0byte", 9),
        "",
    };
    const std::string set = "set'; DELETE FROM data; --";
    for (const std::string& v : values) {
        db.insertIntoStringSet(set, v);
        db.insertIntoStringSet(set, v);  // the same pair twice is one row
    }
    EXPECT_EQ(tavtest::sqlColumn(path, "select count(*) from string_set_items"), Strings{"4"});
    // A new object has no cache, so this reads what really reached the file.
    Strings loaded = PrivateDatabase(path).loadStringSet(set, true);
    std::sort(loaded.begin(), loaded.end());
    Strings expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loaded, expected);
    for (const std::string& v : values)
        EXPECT_TRUE(db.stringIsInSet(set, v, false));
    EXPECT_FALSE(db.stringIsInSet(set, "zero", false));  // no match at a zero byte
    // The name "set" is only the beginning of the stored set name and must not match it.
    EXPECT_FALSE(db.stringIsInSet("set", values[0], false));
}

// The last argument of both readers chooses the source: true accepts the cache if there is one,
// false reads the table and replaces the cache. Inserts go to the table only.
TEST_F(StringSetTest, CacheIsFilledByTheFirstReadAndReplacedByFullReads)
{
    PrivateDatabase db(path);
    db.insertIntoStringSet("hosts", "a");
    db.insertIntoStringSet("other", "x");
    EXPECT_FALSE(db.stringSetCache);

    EXPECT_EQ(db.loadStringSet("hosts", true), Strings{"a"});  // a fresh object reads the table
    ASSERT_TRUE(db.stringSetCache);
    EXPECT_EQ(db.stringSetCache->size(), 2u);  // every set, not only the one asked for

    db.insertIntoStringSet("hosts", "b");
    // The cache still dates from before "b" was inserted, so both cached reads miss it. The
    // uncached check after them refills the cache, and from then on the cached check finds it.
    EXPECT_EQ(db.loadStringSet("hosts", true), Strings{"a"});
    EXPECT_FALSE(db.stringIsInSet("hosts", "b", true));
    EXPECT_TRUE(db.stringIsInSet("hosts", "b", false));
    EXPECT_TRUE(db.stringIsInSet("hosts", "b", true));

    // An unknown set is an empty one, not an error, and it does not contain the empty string
    // either.
    EXPECT_TRUE(db.loadStringSet("empty", true).empty());
    EXPECT_FALSE(db.stringIsInSet("empty", "", true));

    // A read that fails keeps the old cache.
    tavtest::sqlExec(path, "ALTER TABLE string_set_items RENAME TO gone");
    EXPECT_THROW(db.loadStringSet("hosts", false), SQLiteError);
    EXPECT_THROW(db.loadStringSet("hosts", true), SQLiteError);  // prepared on every call
    tavtest::sqlExec(path, "ALTER TABLE gone RENAME TO string_set_items");
    EXPECT_EQ(db.loadStringSet("hosts", true), (Strings{"a", "b"}));
}

TEST_F(StringSetTest, LockedDatabaseFailsAtOnce)
{
    {
        PrivateDatabase create(path);
        create.insertIntoStringSet("s", "old");
    }
    PrivateDatabase db(path);
    EXPECT_EQ(db.loadStringSet("s", false), Strings{"old"});  // schema known: the failures are the steps'
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection shuts out readers and writers alike, so both
    // calls below meet the lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        db.loadStringSet("s", false);
        ADD_FAILURE() << "no exception";
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code, SQLITE_BUSY);
    }
    LogCapture log;
    // The statement compiles and only its step fails; the error line seen for a missing table
    // belongs to a statement that does not compile.
    db.insertIntoStringSet("s", "lost");  // lost silently
    EXPECT_TRUE(log.lines().empty());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Read after the lock is released: "lost" was not queued or retried.
    EXPECT_EQ(db.loadStringSet("s", false), Strings{"old"});
}

TEST_F(StringSetTest, RunQuery)
{
    PrivateDatabase db(path);
    LogCapture log;
    EXPECT_EQ(db.run_query("INSERT INTO data VALUES(1, 'a'); INSERT INTO data VALUES(2, 'b');"), SQLITE_OK);
    EXPECT_EQ(tavtest::sqlColumn(path, "select data from data"), Strings{"a"});  // first statement only
    // Key 1 is already taken. A failure while running comes back as the result code and is not
    // logged.
    EXPECT_EQ(db.run_query("INSERT INTO data VALUES(1, 'again')"), SQLITE_CONSTRAINT);
    EXPECT_TRUE(log.lines().empty());
    // A statement that does not compile is told by the log line, not by the return value.
    EXPECT_EQ(db.run_query("SELEC nonsense"), SQLITE_OK);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, 0);
    EXPECT_EQ(log.lines()[0].text, "Error #near \"SELEC\": syntax error while run query: SELEC nonsense\n");
}

// The symbols follow the Itanium C++ ABI: 8 is the length of "Database" and D1 marks the
// complete-object destructor. Renaming a class changes its symbol, and a destructor that is not
// exported makes the lookup return null.
TEST(DatabaseInterface, DestructorsAreExported)
{
    // Part of the library's boundary like the constructors: a host may bind to them by name.
    for (const char* symbol : {"_ZN8DatabaseD1Ev", "_ZN15PrivateDatabaseD1Ev", "_ZN22DecisionMakingDatabaseD1Ev"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, symbol), nullptr) << symbol;
}

// An empty message is replaced by "SQLite error", and the number is appended in each case, even
// for 0 and negative codes.
TEST(SQLiteError, MessageText)
{
    struct Case {
        int code;
        std::string message;
        std::string what;
    } cases[] = {
        {5, "database is locked", "database is locked (some SQLite function returned 5)"},
        {0, "", "SQLite error (some SQLite function returned 0)"},
        {-3, "", "SQLite error (some SQLite function returned -3)"},
    };
    for (const Case& c : cases) {
        SQLiteError e(c.code, c.message);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(std::string(e.what()), c.what);
    }
}

}  // namespace
