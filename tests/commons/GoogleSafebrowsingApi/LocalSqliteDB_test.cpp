/*
 * Tests a wrapper that opens an SQLite file, hands out statements by reference and keeps them in a
 * registry until they are dropped or the connection goes. Outside a transaction execute steps once
 * and finalizes the statement. Inside one the statement stays prepared, and prepare resets it for
 * the next round of binds. Preparing a new query rolls back an open transaction, so the statements
 * a transaction needs are prepared before it begins. Failures arrive as exceptions whose texts
 * name the method.
 */
#include "commons/GoogleSafebrowsingApi/LocalSqliteDB.h"
#include "support/ListDatabase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using Statement = LocalSqliteDB::Statement;
using tavtest::errorOf;

namespace {

// Each test gets a fresh file with table t and an empty registry. The members' order matters: path
// is made from dir, and db, declared last, closes before dir is destroyed.
class LocalSqliteDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(new LocalSqliteDB(path));
        db->prepareQuery("CREATE TABLE t (x INTEGER NOT NULL, y TEXT);").execute();
        // Removes the finalized CREATE statement too, so tests can count registered statements
        // from 0.
        db->dropStatements();
    }

    // Must not run while this connection has an open transaction, because prepareQuery would roll
    // it back. The default condition 1 is true for all rows.
    int count(LocalSqliteDB& on, const std::string& where = "1")
    {
        Statement& s = on.prepareQuery("SELECT COUNT(*) FROM t WHERE " + where + ";");
        // The guard drops the statement when the function returns, after intColumn has read the
        // value.
        LocalSqliteDB::StatementDropper drop(s);
        s.next();
        return s.intColumn();
    }

    void insert(LocalSqliteDB& on, int x)
    {
        Statement& s = on.prepareQuery("INSERT INTO t (x) VALUES (?);");
        // If execute throws, the drop is not reached and the statement stays registered.
        on.dropStatement(s.bindInt(x).execute());
    }

    tavtest::TempDir dir;
    std::string path = dir.file("t.db");
    std::unique_ptr<LocalSqliteDB> db;
};

}  // namespace

TEST(LocalSqliteDBOpen, MissingDirectoryIsLogicError)
{
    // SQLite creates a missing file but no missing directory, so opening fails.
    tavtest::TempDir dir;
    try {
        LocalSqliteDB db(dir.file("no/such/dir/x.db"));
        FAIL() << "opened";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "ERROR: LocalSqliteDB::LocalSqliteDB(): can't init sqlite3 db: unable to open database file");
    }
}

TEST_F(LocalSqliteDBTest, TransactionFlagAndTexts)
{
    EXPECT_EQ(errorOf([&] { db->commitTransaction(); }),
              "ERROR: LocalSqliteDB::commitTransaction(): not in transaction");
    EXPECT_EQ(errorOf([&] { db->rollbackTransaction(); }),
              "ERROR: LocalSqliteDB::rollbackTransaction(): not in transaction");

    db->beginTransaction();
    Statement& ins = db->prepareQuery("INSERT INTO t (x) VALUES (?);");  // prepared inside: rolls back first
    EXPECT_FALSE(db->inTransaction());
    // The rollback leaves ins registered and usable, so it serves this transaction and the later
    // ones.
    db->beginTransaction();
    EXPECT_EQ(errorOf([&] { db->beginTransaction(); }),
              "ERROR: LocalSqliteDB::beginTransaction(): another transaction is ongoing");
    EXPECT_TRUE(db->inTransaction());  // the first transaction is still open
    for (int i = 0; i < 3; ++i)
        ins.prepare().bindInt(i).execute();  // stays prepared inside the transaction
    db->rollbackTransaction();
    EXPECT_EQ(count(*db), 0);

    db->beginTransaction();
    for (int i = 0; i < 3; ++i)
        ins.prepare().bindInt(i).execute();
    db->commitTransaction();
    EXPECT_EQ(count(*db), 3);

    // prepareQuery discards what an open transaction wrote, and still registers its statement.
    db->beginTransaction();
    ins.prepare().bindInt(9).execute();
    size_t before = db->statementCount();
    Statement& q = db->prepareQuery("SELECT 1;");
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->statementCount(), before + 1);
    db->dropStatement(q);
    EXPECT_EQ(count(*db, "x=9"), 0);
}

TEST_F(LocalSqliteDBTest, FinalizedStatementRefusesEveryUse)
{
    Statement& s = db->prepareQuery("INSERT INTO t (x) VALUES (?);");
    s.bindInt(1).execute();  // outside a transaction: one step, then finalized
    // execute steps through next, so its refusal carries next's name. prepare reports the
    // finalized statement although no transaction is open, so that check comes before the
    // transaction check tested below.
    struct Case {
        const char* method;
        std::function<void()> call;
    } cases[] = {
        {"prepare", [&] { s.prepare(); }},
        {"bindInt", [&] { s.bindInt(1); }},
        {"bindText", [&] { s.bindText("a"); }},
        {"bindBlob", [&] { s.bindBlob("a"); }},
        {"next", [&] { s.next(); }},
        {"next", [&] { s.execute(); }},
        {"textColumn", [&] { s.textColumn(); }},
        {"intColumn", [&] { s.intColumn(); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.method << " ran on a finalized statement";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("ERROR: LocalSqliteDB::Statement::") + c.method +
                                                 "(): statement hasn't been prepared");
        }
    }
    EXPECT_NO_THROW(s.finalize());  // finalizing again succeeds
    EXPECT_EQ(count(*db), 1);

    Statement& p = db->prepareQuery("SELECT 1;");
    EXPECT_EQ(errorOf([&] { p.prepare(); }), "ERROR: LocalSqliteDB::Statement::prepare(): not in transaction");
}

TEST_F(LocalSqliteDBTest, PositionsAdvanceByThemselves)
{
    // Binds count from 1 and columns from 0, and a call without a position takes the one after the
    // last used. Here 7 goes to ?3, four to ?4, 1 to ?1 and 5 to ?2, while ?5 stays unbound and
    // reads as NULL.
    Statement& s = db->prepareQuery("SELECT ?1, ?2, ?3, ?4, ?5;");
    s.bindInt(3, 7).bindText("four");  // lands at 4
    EXPECT_EQ(errorOf([&] { s.bindInt(99, 1); }),
              "ERROR: LocalSqliteDB::Statement::bindInt(): can't bind int; column index out of range");
    // The failed bind still moved the position; an explicit one brings it back.
    s.bindInt(1, 1).bindInt(5);  // lands at 2
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.intColumn(0), 1);
    EXPECT_EQ(s.intColumn(), 5);  // column 1
    EXPECT_EQ(s.textColumn(2), "7");
    EXPECT_EQ(s.textColumn(), "four");  // column 3
    EXPECT_EQ(s.textColumn(), "");  // column 4: NULL reads as ""
    EXPECT_FALSE(s.next());
    s.finalize();

    // bindBlob moves the position like the other binds.
    Statement& b = db->prepareQuery("SELECT ?1, ?2, ?3;");
    b.bindBlob(1, "one").bindBlob("two").bindInt(3);  // land at 2 and 3
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.textColumn(), "one");
    EXPECT_EQ(b.textColumn(), "two");
    EXPECT_EQ(b.intColumn(), 3);
    b.finalize();

    // prepare and a successful finalize put the bind position back to 1.
    Statement& ins = db->prepareQuery("INSERT INTO t (x, y) VALUES (?, ?);");
    db->beginTransaction();
    ins.prepare().bindInt(1).bindText("a").execute();
    // If the position carried on from the line above, this bindInt would go to 3, past the two
    // parameters.
    ins.prepare().bindInt(2).bindText("b").execute();
    db->commitTransaction();
    EXPECT_EQ(count(*db, "x=2 AND y='b'"), 1);
}

TEST_F(LocalSqliteDBTest, BytesSurviveWithTheirLength)
{
    const std::string raw("\x00\xff\x01\x80\x00z", 6);
    // ?1 names the first parameter again. The cast is needed because length of a text stops at its
    // first zero byte, which is byte 0 here and would give 0, not 6.
    Statement& s = db->prepareQuery("SELECT ?, ?, length(CAST(?1 AS BLOB));");
    s.bindText(raw).bindBlob(raw);
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.textColumn(), raw);
    EXPECT_EQ(s.textColumn(), raw);
    EXPECT_EQ(s.intColumn(), 6);
}

TEST_F(LocalSqliteDBTest, OnlyTheFirstStatementOfATextIsPrepared)
{
    // SQLite compiles the first statement of a text and leaves the rest, so the second INSERT
    // doesn't run.
    Statement& s = db->prepareQuery("INSERT INTO t (x) VALUES (1); INSERT INTO t (x) VALUES (2);");
    db->dropStatement(s.execute());
    EXPECT_EQ(count(*db), 1);
}

TEST_F(LocalSqliteDBTest, PrepareFailureRegistersNothing)
{
    size_t before = db->statementCount();
    try {
        db->prepareQuery("SELEC 1");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            e.what(),
            "ERROR: LocalSqliteDB::Statement::Statement(): can't prepare query: SELEC 1; near \"SELEC\": syntax error");
    }
    EXPECT_EQ(db->statementCount(), before);
}

TEST_F(LocalSqliteDBTest, FailedStepTexts)
{
    // Outside a transaction the failed step is finalized at once and finalize's text reaches the caller.
    Statement& out = db->prepareQuery("INSERT INTO t (x) VALUES (NULL);");
    EXPECT_EQ(errorOf([&] { out.execute(); }),
              "ERROR: LocalSqliteDB::Statement::finalize(): can't finalize statement: NOT NULL constraint failed: t.x");

    // Inside one the step's own text arrives, and prepare then meets the repeated error on reset.
    Statement& in = db->prepareQuery("INSERT INTO t (x) VALUES (?);");
    db->beginTransaction();
    // x is not bound and so is NULL, which the column forbids.
    EXPECT_EQ(errorOf([&] { in.prepare().execute(); }),
              "ERROR: LocalSqliteDB::Statement::next(): can't step statement: NOT NULL constraint failed: t.x");
    EXPECT_EQ(errorOf([&] { in.prepare(); }),
              "ERROR: LocalSqliteDB::Statement::prepare(): can't reset: NOT NULL constraint failed: t.x");
    // The constraint failure undoes the INSERT alone and leaves the transaction open, so it still
    // has to be ended.
    db->rollbackTransaction();

    // Dropping a statement whose last step failed raises finalize's text.
    size_t before = db->statementCount();
    // The smallest 64-bit integer has no positive counterpart, so abs fails when stepped and not
    // when prepared.
    Statement& q = db->prepareQuery("SELECT abs(-9223372036854775808);");
    // Unlike execute outside a transaction, next doesn't finalize after a failure, so the error
    // returns when dropStatement finalizes.
    EXPECT_THROW(q.next(), std::runtime_error);
    EXPECT_EQ(errorOf([&] { db->dropStatement(q); }),
              "ERROR: LocalSqliteDB::Statement::finalize(): can't finalize statement: integer overflow");
    EXPECT_EQ(db->statementCount(), before);  // gone although its deletion raised
}

TEST_F(LocalSqliteDBTest, FinalizeErrorDuringUnwindingDoesNotEndTheProcess)
{
    tavtest::LogCapture log;
    auto query = [&] {
        Statement& q = db->prepareQuery("SELECT abs(-9223372036854775808);");
        // A second exception leaving a destructor during unwinding would call std::terminate, so
        // the guard's finalize error goes to the log and the caller gets the one from next.
        LocalSqliteDB::StatementDropper drop(q);
        q.next();  // fails; the guard's finalization fails again while this unwinds
    };
    EXPECT_EQ(errorOf(query), "ERROR: LocalSqliteDB::Statement::next(): can't step statement: integer overflow");
    EXPECT_EQ(db->statementCount(), 0u);
    bool logged = false;
    for (const std::string& line : log.texts())
        logged = logged || line.find("can't finalize statement: integer overflow") != std::string::npos;
    EXPECT_TRUE(logged);

    // A connection destroyed on an unwinding path with such a statement still closes quietly.
    auto scoped = [&] {
        LocalSqliteDB other(path);
        Statement& q = other.prepareQuery("SELECT abs(-9223372036854775808);");
        // Swallowed so that the statement stays in its failed state until the throw below destroys
        // the connection.
        try {
            q.next();
        } catch (...) {
        }
        throw std::runtime_error("outer");
    };
    EXPECT_EQ(errorOf(scoped), "outer");
}

TEST_F(LocalSqliteDBTest, DropStatementIgnoresForeignStatements)
{
    LocalSqliteDB other(path);
    Statement& foreign = other.prepareQuery("SELECT 1;");
    Statement& mine = db->prepareQuery("SELECT 2;");
    db->dropStatement(foreign);  // not in this registry: ignored
    EXPECT_EQ(other.statementCount(), 1u);
    EXPECT_EQ(db->statementCount(), 1u);
    // The foreign statement still steps, so the call neither finalized nor removed it.
    ASSERT_TRUE(foreign.next());
    EXPECT_EQ(foreign.intColumn(), 1);
    db->dropStatement(mine);
    EXPECT_EQ(db->statementCount(), 0u);
}

TEST_F(LocalSqliteDBTest, DestructionRollsBackAnOpenTransaction)
{
    Statement& ins = db->prepareQuery("INSERT INTO t (x) VALUES (?);");
    db->beginTransaction();
    ins.prepare().bindInt(5).execute();
    db.reset();  // rolls back, deletes the still-prepared statement, closes
    // A new connection sees what reached the file: the table from SetUp, but not row 5.
    LocalSqliteDB again(path);
    EXPECT_EQ(count(again), 0);
}

TEST_F(LocalSqliteDBTest, SecondConnectionWaitsForAWriterAndThenSucceeds)
{
    LocalSqliteDB writer(path);
    Statement& ins = writer.prepareQuery("INSERT INTO t (x) VALUES (?);");
    writer.beginTransaction();
    ins.prepare().bindInt(1).execute();  // holds the write lock

    auto start = std::chrono::steady_clock::now();
    // The main thread makes no further call on writer, so the commit can run on another thread.
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        writer.commitTransaction();
    });
    insert(*db, 2);  // waits in the busy handler until the commit
    auto waited = std::chrono::steady_clock::now() - start;
    committer.join();
    // start is taken before the 400 ms sleep begins, so 300 leaves a margin; an insert that didn't
    // wait would be far below it.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(count(*db), 2);
}
