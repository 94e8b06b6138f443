// The person and measurement files in a real folder: first start, appends over partial records,
// lookups, measurement loading and sorting, and the rewrite with removal and its failures.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "records/ChildDatabase.h"
#include "support/TestSupport.h"

using namespace tavlin;
using tavlin::test::ReadFile;
using tavlin::test::WriteFile;

namespace {

PersonRecord Person(const QString& surname, const QString& firstName, double birthDate)
{
    PersonRecord r;
    r.Surname = surname;
    r.FirstName = firstName;
    r.BirthDate = birthDate;
    r.Id = MakePersonId(surname + firstName + QString::number(birthDate));
    return r;
}

MeasurementRecord Measurement(const PersonId& id, double date, float heightCm = 100)
{
    MeasurementRecord m;
    m.Id = id;
    m.Date = date;
    m.SetValue(MeasureHeight, heightCm);
    return m;
}

double Day(int y, int m, int d)
{
    return DayNumber(QDate(y, m, d));
}

class ChildDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChildDatabase>(dir_.path());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QStringList Files() const
    {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Writes the records straight into the file, as another program or an older version would.
    void WriteMeasurementFile(const std::vector<MeasurementRecord>& records)
    {
        QByteArray bytes;
        for (const auto& m : records) bytes += EncodeMeasurementRecord(m);
        ASSERT_TRUE(WriteFile(Path("meda.tvl"), bytes));
    }
    void WritePersonFile(const std::vector<PersonRecord>& records, const QByteArray& tail = {})
    {
        QByteArray bytes;
        for (const auto& p : records) bytes += EncodePersonRecord(p);
        ASSERT_TRUE(WriteFile(Path("peda.tvl"), bytes + tail));
    }

    QTemporaryDir dir_;
    std::unique_ptr<ChildDatabase> db_;
};

const PersonRecord kAnna = Person(QStringLiteral("Čermáková"), QStringLiteral("Žaneta"), 40179);
const PersonRecord kBohdan = Person(QStringLiteral("Novák"), QStringLiteral("Bohdan"), 40500);
const PersonRecord kCyril = Person(QStringLiteral("Dvořák"), QString(), 40600);

}  // namespace

TEST_F(ChildDatabaseTest, LoadingAnEmptyFolderCreatesNothingUntilTheFirstChild)
{
    EXPECT_EQ(db_->LoadPersonList(), 0);
    EXPECT_EQ(db_->PersonCount(), 0);
    EXPECT_TRUE(db_->PersonList().empty());
    EXPECT_TRUE(Files().isEmpty());

    db_->WritePersonRecord(kAnna, -1);
    EXPECT_EQ(Files(), QStringList{"peda.tvl"});
    EXPECT_EQ(ReadFile(Path("peda.tvl")), EncodePersonRecord(kAnna));
}

TEST_F(ChildDatabaseTest, TrailingPartialRecordIsIgnoredAndOverwrittenByTheNextAppend)
{
    WritePersonFile({kAnna, kBohdan}, QByteArray(100, 'x'));
    EXPECT_EQ(db_->LoadPersonList(), 2);

    db_->WritePersonRecord(kCyril, -1);
    EXPECT_EQ(QFileInfo(Path("peda.tvl")).size(), 3 * 397);
    EXPECT_EQ(db_->PersonCount(), 3);
    ASSERT_EQ(db_->PersonList().size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(db_->PersonList()[k].Position, k);
    EXPECT_EQ(db_->PersonList()[2].Name, QStringLiteral("Dvořák "));
    EXPECT_EQ(db_->PersonList()[2].Id, kCyril.Id);
    EXPECT_EQ(db_->PersonList()[0].BirthDate, 40179);
}

TEST_F(ChildDatabaseTest, WritesInPlaceAndRefusesAPositionPastTheEnd)
{
    db_->LoadPersonList();
    db_->WritePersonRecord(kAnna, -1);
    db_->WritePersonRecord(kBohdan, -1);
    PersonRecord renamed = kAnna;
    renamed.Surname = QStringLiteral("Veselá");
    db_->WritePersonRecord(renamed, 0);

    EXPECT_EQ(db_->PersonList()[0].Name, QStringLiteral("Veselá Žaneta"));
    EXPECT_EQ(db_->ReadPersonRecord(0).Id, kAnna.Id);  // renaming keeps the id
    EXPECT_EQ(db_->ReadPersonRecord(1).Surname, QStringLiteral("Novák"));

    const QByteArray before = ReadFile(Path("peda.tvl"));
    EXPECT_THROW(db_->WritePersonRecord(kCyril, 5), FileError);
    EXPECT_THROW(db_->ReadPersonRecord(2), FileError);
    EXPECT_THROW(db_->ReadPersonRecord(-1), FileError);
    EXPECT_EQ(ReadFile(Path("peda.tvl")), before);
}

TEST_F(ChildDatabaseTest, FindPersonIgnoresCaseIncludingDiacriticsButNotTheDateOrTheSpace)
{
    WritePersonFile({kBohdan, kAnna, kCyril});
    db_->LoadPersonList();
    const struct {
        QString name;
        double birthDate;
        int expected;
    } cases[] = {
        {QStringLiteral("čermáková žaneta"), 40179, 1},
        {QStringLiteral("ČERMÁKOVÁ ŽANETA"), 40179, 1},
        {QStringLiteral("čermáková žaneta"), 40180, -1},
        {QStringLiteral("cermakova zaneta"), 40179, -1},
        {QStringLiteral("dvořák "), 40600, 2},
        {QStringLiteral("dvořák"), 40600, -1},
        {QString(), 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db_->FindPerson(c.name, c.birthDate), c.expected) << c.name.toStdString();

    ChildDatabase empty(dir_.path());
    EXPECT_EQ(empty.FindPerson(QStringLiteral("Novák Bohdan"), 40500), -1);
}

TEST_F(ChildDatabaseTest, ReadingARecordRecountsItsMeasurements)
{
    PersonRecord stale = kAnna;
    stale.MeasurementCount = 7;
    WritePersonFile({stale});
    EXPECT_EQ(db_->ReadPersonRecord(0).MeasurementCount, 0);  // no measurement file yet

    WriteMeasurementFile({Measurement(kAnna.Id, 1), Measurement(kBohdan.Id, 2), Measurement(kAnna.Id, 3)});
    db_->SelectChildAt(0);
    EXPECT_TRUE(db_->ChildSelected());
    EXPECT_EQ(db_->SelectedChild().MeasurementCount, 2);
    EXPECT_EQ(db_->SelectedChildPosition(), 0);
    EXPECT_EQ(db_->Measurements().size(), 2u);
    // A position that is not there changes nothing of the selection.
    EXPECT_THROW(db_->SelectChildAt(1), FileError);
    EXPECT_TRUE(db_->ChildSelected());
    EXPECT_EQ(db_->SelectedChildPosition(), 0);
    db_->ClearSelection();
    EXPECT_FALSE(db_->ChildSelected());
    EXPECT_TRUE(db_->Measurements().empty());
    EXPECT_EQ(db_->CountMeasurements(kBohdan.Id), 1);
    EXPECT_EQ(db_->CountMeasurements(kCyril.Id), 0);
}

TEST_F(ChildDatabaseTest, LoadsInterleavedRecordsWithTheirPositionsSortedByDate)
{
    WriteMeasurementFile({
        Measurement(kAnna.Id, Day(2010, 3, 5), 80),
        Measurement(kBohdan.Id, Day(2010, 2, 1)),
        Measurement(kAnna.Id, Day(2010, 1, 1), 78),
        Measurement(kBohdan.Id, Day(2010, 2, 2)),
        Measurement(kAnna.Id, Day(2010, 2, 3), 79),
    });
    PersonRecord anna = kAnna;
    anna.MeasurementCount = 1;  // stale but not 0: recounted
    db_->LoadMeasurements(anna);

    EXPECT_EQ(anna.MeasurementCount, 3);
    ASSERT_EQ(db_->Measurements().size(), 3u);
    const struct {
        int position;
        double date;
        float heightCm;
    } expected[] = {{2, Day(2010, 1, 1), 78}, {4, Day(2010, 2, 3), 79}, {0, Day(2010, 3, 5), 80}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db_->Measurements()[i].Position, expected[i].position) << i;
        EXPECT_EQ(db_->Measurements()[i].Record.Date, expected[i].date) << i;
        EXPECT_EQ(db_->Measurements()[i].Record.Value(MeasureHeight), expected[i].heightCm) << i;
    }

    // A, B, A: the second record of A is at position 2.
    WriteMeasurementFile({Measurement(kAnna.Id, 5), Measurement(kBohdan.Id, 5), Measurement(kAnna.Id, 6)});
    db_->LoadMeasurements(anna);
    ASSERT_EQ(db_->Measurements().size(), 2u);
    EXPECT_EQ(db_->Measurements()[0].Position, 0);
    EXPECT_EQ(db_->Measurements()[1].Position, 2);
}

TEST_F(ChildDatabaseTest, StoredCountZeroLoadsNothingAndARecordWithoutValuesStillCounts)
{
    MeasurementRecord empty = Measurement(kAnna.Id, 40200, 0);
    WriteMeasurementFile({empty});
    PersonRecord anna = kAnna;
    anna.MeasurementCount = 1;
    db_->LoadMeasurements(anna);
    ASSERT_EQ(db_->Measurements().size(), 1u);
    for (int kind = 0; kind < kMeasureKindCount; ++kind)
        EXPECT_EQ(db_->Measurements()[0].Record.Value(kind), 0);

    // The entry loaded above is left over; a stored count of 0 drops it and reads nothing.
    anna.MeasurementCount = 0;
    db_->LoadMeasurements(anna);
    EXPECT_TRUE(db_->Measurements().empty());
    EXPECT_EQ(anna.MeasurementCount, 0);
}

TEST_F(ChildDatabaseTest, ExchangeSortOrdersEqualDatesAsItAlwaysHas)
{
    // Positions 0..3 with dates 3, 2, 2, 1: the exchange sort puts the later 2 first.
    std::vector<MeasurementEntry> measurements;
    for (auto [position, date] : {std::pair{0, 3.0}, {1, 2.0}, {2, 2.0}, {3, 1.0}})
        measurements.push_back({position, Measurement(kAnna.Id, date)});
    SortMeasurements(measurements);
    std::vector<int> order;
    for (const auto& e : measurements) order.push_back(e.Position);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(ChildDatabaseTest, FirstMeasurementCreatesTheFileThenAppendsAndOverwrites)
{
    db_->WriteMeasurementRecord(Measurement(kAnna.Id, 1), 7);  // position unused on creation
    EXPECT_EQ(QFileInfo(Path("meda.tvl")).size(), 68);
    db_->WriteMeasurementRecord(Measurement(kBohdan.Id, 2), -1);
    db_->WriteMeasurementRecord(Measurement(kAnna.Id, 3, 120), 0);
    const QByteArray bytes = ReadFile(Path("meda.tvl"));
    ASSERT_EQ(bytes.size(), 136);
    EXPECT_EQ(DecodeMeasurementRecord(bytes.constData()).Value(MeasureHeight), 120);
    EXPECT_EQ(DecodeMeasurementRecord(bytes.constData() + 68).Id, kBohdan.Id);
    EXPECT_THROW(db_->WriteMeasurementRecord(Measurement(kAnna.Id, 4), 3), FileError);
    EXPECT_EQ(ReadFile(Path("meda.tvl")), bytes);
}

TEST_F(ChildDatabaseTest, SixteenBitLimitsRefuseTheNextRecordInsteadOfWrapping)
{
    {
        QFile people(Path("peda.tvl"));
        ASSERT_TRUE(people.open(QIODevice::WriteOnly) && people.resize(qint64(397) * 65536));
    }
    EXPECT_EQ(db_->LoadPersonList(), 65536);
    EXPECT_EQ(db_->PersonList().back().Position, 65535);
    EXPECT_THROW(db_->WritePersonRecord(kAnna, -1), FileError);
    EXPECT_EQ(QFileInfo(Path("peda.tvl")).size(), qint64(397) * 65536);

    const QByteArray one = EncodeMeasurementRecord(Measurement(kAnna.Id, 1));
    ASSERT_TRUE(WriteFile(Path("meda.tvl"), one.repeated(65535)));
    EXPECT_THROW(db_->WriteMeasurementRecord(Measurement(kAnna.Id, 2), -1), FileError);
    EXPECT_EQ(QFileInfo(Path("meda.tvl")).size(), qint64(68) * 65535);
    db_->WriteMeasurementRecord(Measurement(kBohdan.Id, 2), -1);  // another child still fits
    EXPECT_EQ(QFileInfo(Path("meda.tvl")).size(), qint64(68) * 65536);
}

TEST_F(ChildDatabaseTest, PersonIdTextJoinsNamesDatesCountAndTime)
{
    db_->LoadPersonList();
    db_->WritePersonRecord(kBohdan, -1);
    const QString text = db_->PersonIdText(kCyril);
    const QString prefix = QStringLiteral("Dvořák  %1 1 %2 ")
                               .arg(DateToText(40600), DateToText(DayNumber(QDate::currentDate())));
    EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
    EXPECT_GT(text.size(), prefix.size());
}

TEST_F(ChildDatabaseTest, RemovingPersonsDropsTheirMeasurementsAndKeepsBackups)
{
    WritePersonFile({kAnna, kBohdan, kCyril});
    WriteMeasurementFile({Measurement(kAnna.Id, 1), Measurement(kBohdan.Id, 2), Measurement(kCyril.Id, 3),
                          Measurement(kBohdan.Id, 4), Measurement(kAnna.Id, 5)});
    const QByteArray people = ReadFile(Path("peda.tvl"));
    const QByteArray measurements = ReadFile(Path("meda.tvl"));
    ASSERT_TRUE(WriteFile(Path("peda.~tvl"), "older"));

    db_->RemovePersons({1, 1});

    EXPECT_EQ(ReadFile(Path("peda.~tvl")), people);
    EXPECT_EQ(ReadFile(Path("meda.~tvl")), measurements);
    EXPECT_EQ(ReadFile(Path("peda.tvl")), people.left(397) + people.mid(2 * 397));
    std::vector<double> dates;
    const QByteArray kept = ReadFile(Path("meda.tvl"));
    for (int at = 0; at + 68 <= kept.size(); at += 68)
        dates.push_back(DecodeMeasurementRecord(kept.constData() + at).Date);
    EXPECT_EQ(dates, (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(db_->PersonCount(), 2);
    EXPECT_EQ(Files(), (QStringList{"meda.tvl", "meda.~tvl", "peda.tvl", "peda.~tvl", "zálohy"}));
    // The state before the removal is also in the history.
    const QStringList history = QDir(Path("zálohy")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(ReadFile(Path("zálohy/" + history[0] + "/peda.tvl")), people);
    EXPECT_EQ(ReadFile(Path("zálohy/" + history[0] + "/meda.tvl")), measurements);
}

TEST_F(ChildDatabaseTest, RemovingPersonsWithoutAMeasurementFileCreatesNone)
{
    WritePersonFile({kAnna, kBohdan});
    db_->RemovePersons({0});
    EXPECT_EQ(Files(), (QStringList{"peda.tvl", "peda.~tvl", "zálohy"}));
    EXPECT_EQ(db_->PersonList().at(0).Id, kBohdan.Id);
}

TEST_F(ChildDatabaseTest, RemovingMeasurementsByPositionStoresTheNewCountsAndBacksUpThePair)
{
    PersonRecord anna = kAnna, bohdan = kBohdan;
    anna.MeasurementCount = 3;
    bohdan.MeasurementCount = 1;
    WritePersonFile({anna, bohdan});
    WriteMeasurementFile({Measurement(kAnna.Id, 1), Measurement(kAnna.Id, 2), Measurement(kBohdan.Id, 3),
                          Measurement(kAnna.Id, 4)});
    const QByteArray before = ReadFile(Path("meda.tvl"));
    const QByteArray people = ReadFile(Path("peda.tvl"));
    db_->RemoveMeasurements({2, 0});
    EXPECT_EQ(ReadFile(Path("meda.tvl")), before.mid(68, 68) + before.mid(3 * 68, 68));
    EXPECT_EQ(ReadFile(Path("meda.~tvl")), before);
    EXPECT_EQ(ReadFile(Path("peda.~tvl")), people);
    anna.MeasurementCount = 2;
    bohdan.MeasurementCount = 0;
    EXPECT_EQ(ReadFile(Path("peda.tvl")), EncodePersonRecord(anna) + EncodePersonRecord(bohdan));

    EXPECT_THROW(db_->RemoveMeasurements({2}), FileError);  // only two records left
    EXPECT_EQ(ReadFile(Path("meda.~tvl")), before);
}

TEST_F(ChildDatabaseTest, AddingAMeasurementCountsItInTheChildsRecord)
{
    PersonRecord anna = kAnna;
    WritePersonFile({kBohdan, anna});
    db_->AddMeasurement(Measurement(kAnna.Id, 7), anna, 1);
    EXPECT_EQ(anna.MeasurementCount, 1);
    EXPECT_EQ(ReadFile(Path("meda.tvl")), EncodeMeasurementRecord(Measurement(kAnna.Id, 7)));
    EXPECT_EQ(ReadFile(Path("peda.tvl")), EncodePersonRecord(kBohdan) + EncodePersonRecord(anna));
    EXPECT_THROW(db_->AddMeasurement(Measurement(kAnna.Id, 8), anna, 2), FileError);
    EXPECT_EQ(ReadFile(Path("meda.tvl")).size(), 68);
    EXPECT_EQ(Files(), (QStringList{"meda.tvl", "peda.tvl"}));
}

// Each case spoils one step of the removal; the data files must stay exactly as they were and
// no temporary file may remain.
TEST_F(ChildDatabaseTest, FailedRemovalLeavesTheDataFilesIntact)
{
    const struct {
        const char* blocker;  // a folder where the removal needs a file
        const char* what;
    } cases[] = {
        {"peda.tvl.new", "new person file cannot be written"},
        {"meda.tvl.new", "new measurement file cannot be written"},
        {"tavlin.jnl", "journal cannot be read or written"},
        {"zálohy", "history cannot be written"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ChildDatabase db(dir.path());
        QByteArray people = EncodePersonRecord(kAnna) + EncodePersonRecord(kBohdan);
        QByteArray measurements = EncodeMeasurementRecord(Measurement(kAnna.Id, 1)) +
                                  EncodeMeasurementRecord(Measurement(kBohdan.Id, 2));
        ASSERT_TRUE(WriteFile(dir.filePath("peda.tvl"), people));
        ASSERT_TRUE(WriteFile(dir.filePath("meda.tvl"), measurements));
        // A folder where a file is needed, or a file where a folder is needed.
        if (QLatin1String(c.blocker) == QLatin1String("zálohy"))
            ASSERT_TRUE(WriteFile(dir.filePath(QString::fromUtf8(c.blocker)), "x"));
        else
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("%1/keep").arg(c.blocker)));
        db.LoadPersonList();

        try {
            db.RemovePersons({0});
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.blocker))) << e.what();
        }
        EXPECT_EQ(ReadFile(dir.filePath("peda.tvl")), people) << c.what;
        EXPECT_EQ(ReadFile(dir.filePath("meda.tvl")), measurements) << c.what;
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        files.removeOne(QString::fromUtf8(c.blocker));
        files.removeOne(QStringLiteral("zálohy"));  // the history may hold the state before
        EXPECT_EQ(files, (QStringList{"meda.tvl", "peda.tvl"})) << c.what;
        EXPECT_EQ(db.PersonCount(), 2) << c.what;
    }
}

TEST_F(ChildDatabaseTest, FilesThatCannotBeOpenedThrowNamingTheFile)
{
    // A folder that is a regular file: nothing can be created in it.
    ASSERT_TRUE(WriteFile(Path("plain"), "x"));
    ChildDatabase broken(Path("plain"));
    try {
        broken.LoadPersonList();
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("peda.tvl"))) << e.what();
    }
    EXPECT_THROW(broken.WriteMeasurementRecord(Measurement(kAnna.Id, 1), -1), FileError);

    // A folder where the person file should be.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("peda.tvl"));
    EXPECT_THROW(db_->LoadPersonList(), FileError);
    EXPECT_THROW(db_->WritePersonRecord(kAnna, -1), FileError);
    EXPECT_THROW(db_->ReadPersonRecord(0), FileError);
}
