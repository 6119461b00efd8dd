// Relation managers: the files they open, and the cascading delete with its questions and
// failures.

#include "store_fixture.h"

#include <QElapsedTimer>

#include <map>

namespace store {
namespace {

using test::addBron;
using test::addCalculation;
using test::addCompany;
using test::addGgl;
using test::addGrid;
using test::Home;

// Number of records per file, to compare the whole store before and after.
std::map<FileId, int64_t> counts(Dictionary& d) {
    // Only the seven related files are counted; the copy files are left out.
    std::map<FileId, int64_t> n;
    for (FileId f : {FileId::BEDRIJVEN, FileId::BRONNEN, FileId::GEURGEVLOC, FileId::BEREKENINGEN,
                     FileId::BERBRON, FileId::BERGGL, FileId::BERGRID}) {
        n[f] = d.file(f)->records();
    }
    return n;
}

// Two companies, each with 3 points, 2 locations and 2 calculations of 4 points and 5
// locations. Returns the first company's identifier.
int32_t twoCompanies(Dictionary& d) {
    int32_t first = 0;
    for (const char* name : {"Jansen", "Pietersen"}) {
        const int32_t id = addCompany(d, QString::fromLatin1(name));
        // first keeps the first company's identifier, because once it is non-zero later
        // identifiers are ignored.
        first = first == 0 ? id : first;
        for (int i = 0; i < 3; ++i) {
            addBron(d, id, QStringLiteral("EP%1").arg(i));
        }
        addGgl(d, id, QStringLiteral("W1"));
        addGgl(d, id, QStringLiteral("W2"));
        // Only each company's first calculation gets a grid, so the totals are 2 companies, 6
        // points, 4 locations, 4 calculations, 16 frozen points, 20 frozen locations and 2 grids.
        addGrid(d, addCalculation(d, id, 4, 5), "grid");
        addCalculation(d, id, 4, 5);
    }
    return first;
}

class Cascade : public ::testing::Test {
protected:
    // SetUp opens the relations, builds the data, takes a snapshot of the counts and fetches the
    // first company so that it is the current record for remove and update. Clearing the sink last
    // means each test sees only its own messages.
    void SetUp() override {
        h.dict->bedrijvenRelations().open();
        company = twoCompanies(*h.dict);
        before = counts(*h.dict);
        ASSERT_EQ(h.dict->bedrijven().fetch(Key::BED_By_Id, company), Status::Ok);
        h.sink.clear();
    }
    // Closing here balances the open in SetUp, so open counts return to zero after each test.
    void TearDown() override { h.dict->bedrijvenRelations().close(); }

    Home h;
    int32_t company = 0;
    std::map<FileId, int64_t> before;
};

TEST(Relations, OpenReachesEveryRelatedFileOnceAndCloseUndoesIt) {
    Home h;
    int ruwheidOpens = 0;
    // The hooks add one when ruwheid is opened and take one away when it is closed, so the counter
    // shows the current ruwheid open depth.
    h.dict->setRuwheidHooks([&] { ++ruwheidOpens; }, [&] { --ruwheidOpens; });
    // Every file reaches every other through its parent, so each open request opens all six
    // once, whichever file it starts from.
    h.dict->bedrijvenRelations().open();
    h.dict->bergglRelations().open();
    struct Case {
        FileId file;
        int opens;
    };
    // Two open requests give every related file a count of 2, while the copy files stay at 0.
    const Case cases[] = {{FileId::BEDRIJVEN, 2}, {FileId::BEREKENINGEN, 2},
                          {FileId::BERBRON, 2},   {FileId::BERGGL, 2},
                          {FileId::BRONNEN, 2},   {FileId::GEURGEVLOC, 2},
                          {FileId::BERGRID, 2},   {FileId::BEDCOPY, 0},
                          {FileId::BRONCOPY, 0},  {FileId::GGLCOPY, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(h.dict->file(c.file)->openCount(), c.opens) << fileLabel(c.file);
    }
    // Opening the company relations never reaches ruwheid; only its own relations call the hooks.
    EXPECT_EQ(ruwheidOpens, 0);
    h.dict->ruwheidRelations().open();
    EXPECT_EQ(ruwheidOpens, 1);
    h.dict->ruwheidRelations().close();
    h.dict->bergglRelations().close();
    h.dict->bedrijvenRelations().close();
    // After the closes, run in reverse order of the opens, no file stays open.
    for (const Case& c : cases) {
        EXPECT_FALSE(h.dict->file(c.file)->isOpen()) << fileLabel(c.file);
    }
    // An alias opens only itself.
    h.dict->bedcopyRelations().open();
    EXPECT_TRUE(h.dict->bedcopy().isOpen());
    EXPECT_FALSE(h.dict->bronnen().isOpen());
    h.dict->bedcopyRelations().close();
}

TEST_F(Cascade, DeletingACompanyRemovesEverythingOfItAndNothingElse) {
    // remove(true) asks for confirmation first; the single Yes in the queue answers it.
    h.sink.answers = {platform::Yes};
    EXPECT_EQ(h.dict->bedrijvenRelations().remove(true), DeleteResult::Done);
    ASSERT_EQ(h.sink.messages.size(), 1u);
    EXPECT_EQ(h.sink.messages[0].title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(h.sink.messages[0].text,
              QStringLiteral("Are you sure you want to delete the highlighted record?"));
    EXPECT_EQ(h.sink.messages[0].buttons, platform::Yes | platform::No);

    // This is exactly half of what twoCompanies built: one company, with 2 × 4 frozen points, 2 ×
    // 5 frozen locations and one grid.
    std::map<FileId, int64_t> expected = {{FileId::BEDRIJVEN, 1},  {FileId::BRONNEN, 3},
                                          {FileId::GEURGEVLOC, 2}, {FileId::BEREKENINGEN, 2},
                                          {FileId::BERBRON, 8},    {FileId::BERGGL, 10},
                                          {FileId::BERGRID, 1}};
    EXPECT_EQ(counts(*h.dict), expected);
    // What is left is the other company's.
    auto& ber = h.dict->berekeningen();
    // A scan by foreign key that starts at the deleted company's identifier must land on the other
    // company.
    ber.set(Key::BER_By_Fk, company);
    ASSERT_EQ(ber.next(), Status::Ok);
    EXPECT_NE(ber.record().fk, company);
    for (auto* f : {static_cast<FileManager*>(&h.dict->berbron()),
                    static_cast<FileManager*>(&h.dict->berggl()),
                    static_cast<FileManager*>(&h.dict->bergrid())}) {
        f->setRecordOrder();
        while (f->next() == Status::Ok) {
            int32_t fk;
            // The calculation foreign key is read directly from byte offset 4 of each raw record
            // buffer.
            std::memcpy(&fk, f->buffer() + 4, sizeof fk);
            EXPECT_GE(fk, 3) << f->label().toStdString();  // calculations 1 and 2 are gone
        }
    }
}

TEST_F(Cascade, GridBlobRoundTripsAndFollowsTheTransaction) {
    // Every byte value, a NUL among them, and a size beyond one page.
    std::string values;
    // 70000 bytes run through 0 to 255 again and again.
    for (int i = 0; i < 70000; ++i) {
        values.push_back(static_cast<char>(i % 256));
    }
    auto& ber = h.dict->berekeningen();
    // Calculation 2 got no grid from twoCompanies, so the lookup by foreign key below can only
    // find the grid added here.
    ASSERT_EQ(ber.fetch(Key::BER_By_ID, 2), Status::Ok);
    const int32_t id = addGrid(*h.dict, 2, values);
    auto& grid = h.dict->bergrid();
    // Clearing the buffer makes the fields checked below come from the fetch and not from what
    // addGrid left behind.
    grid.clear();
    ASSERT_EQ(grid.fetch(Key::BGR_By_Fk, 2), Status::Ok);
    EXPECT_EQ(grid.record().id, id);
    EXPECT_EQ(grid.record().spacing, 25);
    std::string back;
    ASSERT_EQ(grid.readBlob(back), Status::Ok);
    EXPECT_EQ(back, values);

    // Written inside a transaction that is undone: the earlier bytes stay.
    {
        // The transaction covers the grid file, so the rollback also undoes the BLOB write.
        Transaction t(*h.dict, {&grid});
        ASSERT_EQ(t.status(), Status::Ok);
        ASSERT_EQ(grid.writeBlob("other"), Status::Ok);
        t.rollback();
    }
    ASSERT_EQ(grid.readBlob(back), Status::Ok);
    EXPECT_EQ(back, values);
    // No record with the buffer's identifier: nothing written.
    grid.record().id = 9999;
    // Writing and reading both report NotFound, while a file with no BLOB at all reports Failed
    // instead.
    EXPECT_EQ(grid.writeBlob("x"), Status::NotFound);
    EXPECT_EQ(grid.readBlob(back), Status::NotFound);
    // A file without a BLOB refuses.
    EXPECT_EQ(h.dict->berggl().writeBlob("x"), Status::Failed);
}

TEST_F(Cascade, AnsweringNoDeletesNothing) {
    // A No to the confirmation returns Cancelled and leaves every count unchanged.
    h.sink.answers = {platform::No};
    EXPECT_EQ(h.dict->bedrijvenRelations().remove(true), DeleteResult::Cancelled);
    EXPECT_EQ(counts(*h.dict), before);
}

TEST_F(Cascade, DeletingACalculationLeavesItsCompanyAndTheOtherCalculation) {
    auto& ber = h.dict->berekeningen();
    ASSERT_EQ(ber.fetch(Key::BER_By_ID, 1), Status::Ok);
    // remove(false) asks no question. Calculation 1 carried 4 frozen points, 5 frozen locations
    // and the grid, hence the reductions of 4, 5 and 1.
    EXPECT_EQ(h.dict->berekeningenRelations().remove(false), DeleteResult::Done);
    EXPECT_TRUE(h.sink.messages.empty());
    auto expected = before;
    expected[FileId::BEREKENINGEN] -= 1;
    expected[FileId::BERBRON] -= 4;
    expected[FileId::BERGGL] -= 5;
    expected[FileId::BERGRID] -= 1;
    EXPECT_EQ(counts(*h.dict), expected);
    EXPECT_EQ(ber.fetch(Key::BER_By_ID, 2), Status::Ok);
}

TEST_F(Cascade, ChangingACompanyTouchesNoOtherFile) {
    setText(h.dict->bedrijven().record().naam, QStringLiteral("Jansen BV"));
    setText(h.dict->bedrijven().record().meteo, QStringLiteral("Schiphol"));
    // The update writes only the changed company fields; the child rows are still found under the
    // same identifier.
    EXPECT_EQ(h.dict->bedrijvenRelations().update(), Status::Ok);
    EXPECT_EQ(counts(*h.dict), before);
    EXPECT_EQ(h.dict->bronnen().fetch(Key::BRO_By_Fk, company), Status::Ok);
}

TEST_F(Cascade, AFailingFrozenRowUndoesTheWholeDelete) {
    // The fourth frozen point of the second calculation cannot be deleted.
    test::RawFile raw(h.path("BerBron.tps"));
    // RawFile reaches the store file directly, so an SQL trigger can make the delete of one row
    // abort partway through the cascade.
    ASSERT_TRUE(
        raw.exec("CREATE TRIGGER refuse BEFORE DELETE ON BERBRON WHEN old.ID = 8 "
                 "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    // Failed, with counts equal to the snapshot, means the deletes already done in the same
    // cascade were undone too; the single message names the trigger's text and the file.
    EXPECT_EQ(h.dict->bedrijvenRelations().remove(false), DeleteResult::Failed);
    EXPECT_EQ(counts(*h.dict), before);
    ASSERT_EQ(h.sink.messages.size(), 1u);
    EXPECT_EQ(h.sink.messages[0].title, QStringLiteral("Record was not deleted"));
    EXPECT_EQ(h.sink.messages[0].text,
              QStringLiteral("An error (disk says no) was experienced when deleting a record from "
                             "the BerBron.tps file."));
    EXPECT_FALSE(h.dict->inTransaction());
    // The one remaining open is SetUp's.
    EXPECT_EQ(h.dict->bedrijven().openCount(), 1);  // the delete closed what it opened
}

TEST_F(Cascade, AFailingParentIsRetriedWhenTheUserSaysYes) {
    test::RawFile raw(h.path("Bedrijven.tps"));
    ASSERT_TRUE(
        raw.exec("CREATE TRIGGER refuse BEFORE DELETE ON BEDRIJVEN "
                 "BEGIN SELECT RAISE(ABORT, 'locked by test'); END"));
    // No gives up; everything stays.
    h.sink.answers = {platform::Ok, platform::No};
    // The answers are used in order: Ok to the error notice, then No to the retry question.
    EXPECT_EQ(h.dict->bedrijvenRelations().remove(false), DeleteResult::Failed);
    EXPECT_EQ(counts(*h.dict), before);
    ASSERT_EQ(h.sink.titles(), (QStringList{QStringLiteral("Record was not deleted"),
                                            QStringLiteral("Record Delete Error")}));
    EXPECT_EQ(h.sink.messages[0].text,
              QStringLiteral("An error (locked by test) was experienced when deleting a record "
                             "from the Bedrijven.tps file."));
    EXPECT_EQ(h.sink.messages[1].text,
              QStringLiteral("An error was experienced deleting this record. Do you want to try "
                             "to delete it again?"));

    // Yes tries again; the trigger is gone by then, so the second attempt succeeds.
    struct DropOnRetry : platform::MessageSink {
        // DropOnRetry drops the trigger when it is asked the retry question and answers Yes, so
        // the second attempt succeeds; every other message gets Ok, which makes shown 2.
        test::RawFile* raw;
        int shown = 0;
        platform::Button show(const platform::Message& m) override {
            ++shown;
            if (m.title == QStringLiteral("Record Delete Error")) {
                raw->exec("DROP TRIGGER refuse");
                return platform::Yes;
            }
            return platform::Ok;
        }
    } sink;
    sink.raw = &raw;
    platform::ErrorManager errors(sink);
    auto other = h.other(errors);
    // The second dictionary reports through DropOnRetry and not through h.sink, so it must open
    // and fetch the company itself.
    other->bedrijvenRelations().open();
    ASSERT_EQ(other->bedrijven().fetch(Key::BED_By_Id, company), Status::Ok);
    EXPECT_EQ(other->bedrijvenRelations().remove(false), DeleteResult::Done);
    EXPECT_EQ(sink.shown, 2);
    // The first dictionary now sees only the other company's rows.
    EXPECT_EQ(h.dict->bedrijven().records(), 1);
    EXPECT_EQ(h.dict->bronnen().records(), 3);
    other->bedrijvenRelations().close();
}

TEST_F(Cascade, AScriptedYesRetriesABoundedNumberOfTimesWithAWaitBetween) {
    // A delete that fails every time, answered Yes by a script (the command line's --yes): it
    // used to be retried for as long as the process lived.
    test::RawFile raw(h.path("Bedrijven.tps"));
    ASSERT_TRUE(
        raw.exec("CREATE TRIGGER refuse BEFORE DELETE ON BEDRIJVEN "
                 "BEGIN SELECT RAISE(ABORT, 'locked by test'); END"));
    // Every question is answered Yes. Four failed attempts each give a notice and a retry
    // question; after the fourth Yes no attempt follows, and a final message reports the 3
    // retries. Three 100 ms waits lie between the attempts, hence at least 300 ms.
    h.dict->setRetryWait(100);
    h.sink.fallback = platform::Yes;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(h.dict->bedrijvenRelations().remove(false), DeleteResult::Failed);
    EXPECT_GE(timer.elapsed(), 3 * 100);
    QStringList expected;
    for (int attempt = 0; attempt < 4; ++attempt) {
        expected << QStringLiteral("Record was not deleted")
                 << QStringLiteral("Record Delete Error");
    }
    expected << QStringLiteral("Record Delete Error");
    EXPECT_EQ(h.sink.titles(), expected);
    EXPECT_EQ(h.sink.messages.back().text, QStringLiteral("Opgegeven na 3 nieuwe pogingen."));
    EXPECT_EQ(counts(*h.dict), before);
}

TEST_F(Cascade, APersonMayRetryAsOftenAsTheyLike) {
    test::RawFile raw(h.path("Bedrijven.tps"));
    ASSERT_TRUE(
        raw.exec("CREATE TRIGGER refuse BEFORE DELETE ON BEDRIJVEN "
                 "BEGIN SELECT RAISE(ABORT, 'locked by test'); END"));
    // Yes six times, then the trigger is gone before the seventh attempt.
    struct Person : platform::MessageSink {
        // Because scripted() is false, the retry limit does not apply. The trigger goes at the
        // sixth Yes, so the seventh attempt succeeds and exactly six Yes answers are counted.
        test::RawFile* raw;
        int yes = 0;
        platform::Button show(const platform::Message& m) override {
            if (m.title != QStringLiteral("Record Delete Error")) {
                return platform::Ok;
            }
            if (++yes == 6) {
                raw->exec("DROP TRIGGER refuse");
            }
            return platform::Yes;
        }
        bool scripted() const override { return false; }
    } person;
    person.raw = &raw;
    platform::ErrorManager errors(person);
    auto other = h.other(errors);
    other->bedrijvenRelations().open();
    ASSERT_EQ(other->bedrijven().fetch(Key::BED_By_Id, company), Status::Ok);
    EXPECT_EQ(other->bedrijvenRelations().remove(false), DeleteResult::Done);
    EXPECT_EQ(person.yes, 6);
    other->bedrijvenRelations().close();
}

// A second dictionary holds a transaction on BerGGL, so this delete cannot start its own. It waits
// about two seconds, hence 1900 ms as the lower bound, then cancels with one message naming the
// locked file.
TEST_F(Cascade, FilesHeldByAnotherStationCancelAfterTwoSeconds) {
    platform::RecordingSink otherSink;
    platform::ErrorManager otherErrors(otherSink);
    auto other = h.other(otherErrors);
    auto& bg = other->berggl();
    bg.open();
    // Beginning a transaction on the other connection holds the lock on BerGGL until its rollback.
    ASSERT_EQ(other->beginTransaction({&bg}), Status::Ok);

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(h.dict->bedrijvenRelations().remove(false), DeleteResult::Failed);
    EXPECT_GE(timer.elapsed(), 1900);
    ASSERT_EQ(h.sink.messages.size(), 1u);
    EXPECT_EQ(h.sink.messages[0].title, QStringLiteral("Transaction cancelled"));
    EXPECT_EQ(h.sink.messages[0].text,
              QStringLiteral("Error: (database is locked) attempting to frame the transaction on "
                             "BerGGL.tps."));
    // The rollback releases the lock; the cancelled delete removed nothing.
    other->rollback();
    EXPECT_EQ(counts(*h.dict), before);
    bg.close();
}

}  // namespace
}  // namespace store
