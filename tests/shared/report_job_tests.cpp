// The report job record: its defaults, the parameter reset and copying by value.
#include <gtest/gtest.h>

#include "shared/funkcje.h"

namespace {

void ExpectParmDefaults(const parm& p)
{
    EXPECT_EQ(p.name, UnicodeString());
    EXPECT_EQ(p.value, UnicodeString("0"));
    EXPECT_EQ(p.aux1, UnicodeString("0"));
    EXPECT_EQ(p.aux2, UnicodeString());
    EXPECT_EQ(p.aux_int, 0);
}

TEST(ReportJobTest, AFreshJobIsEmpty)
{
    crystal_param job;
    EXPECT_TRUE(job.report_file.IsEmpty());
    EXPECT_TRUE(job.aux_text1.IsEmpty());
    EXPECT_TRUE(job.aux_text2.IsEmpty());
    EXPECT_EQ(job.aux_int1, 0);
    EXPECT_EQ(job.aux_int2, 0);
    EXPECT_FALSE(job.aux_flag);
    EXPECT_TRUE(job.params.empty());
    EXPECT_TRUE(job.aux_params.empty());
    EXPECT_TRUE(job.fields.empty());
}

TEST(ReportJobTest, AFreshParameterHasTheValueZeroNotTheEmptyText)
{
    parm p;
    ExpectParmDefaults(p);
    EXPECT_FALSE(p.value.IsEmpty());
}

TEST(ReportJobTest, ResetRestoresAllFiveDefaults)
{
    parm p;
    p.name = "@tytul";
    p.value = "Szablony tras";
    p.aux1 = "1";
    p.aux2 = "x";
    p.aux_int = 7;
    p.Reset();
    ExpectParmDefaults(p);
}

crystal_param FilledJob()
{
    crystal_param job;
    job.report_file = "C:\\Marvex\\vorne\\Skrivos\\SYS_Q.rpt";
    for (const char* name : {"@tytul", "@filtr", "@uzytkownik"}) {
        parm p;
        p.name = name;
        p.value = String(name) + " wartość";
        job.params.push_back(p);
    }
    field_info column;
    column.key = "pole1";
    column.caption = "Nazwa";
    column.summary = "";
    column.x = 10;
    column.width = 200;
    column.alignment = 1;
    job.fields.push_back(column);
    field_info summary;
    summary.key = "!podsumowanie";
    summary.caption = "Razem";
    summary.summary = "3";
    job.fields.push_back(summary);
    return job;
}

// What the report module would do with its copy.
void SpoilCopy(crystal_param job)
{
    job.report_file = "inny.rpt";
    job.params.front().value = "zmieniony";
    job.params.pop_back();
    job.fields.front().caption = "Inna";
    job.fields.front().x = 99;
}

TEST(ReportJobTest, CopyingByValueCopiesEveryTextAndRowInOrder)
{
    crystal_param job = FilledJob();
    SpoilCopy(job);
    crystal_param copy = job;
    copy.params[1].name = "@inny";
    copy.fields.back().summary = "4";

    // The original kept everything the copies changed.
    EXPECT_EQ(job.report_file.ToString(), "C:\\Marvex\\vorne\\Skrivos\\SYS_Q.rpt");
    ASSERT_EQ(job.params.size(), 3u);
    EXPECT_EQ(job.params[0].name.ToString(), "@tytul");
    EXPECT_EQ(job.params[0].value.ToString(), "@tytul wartość");
    EXPECT_EQ(job.params[1].name.ToString(), "@filtr");
    EXPECT_EQ(job.params[2].name.ToString(), "@uzytkownik");
    EXPECT_EQ(job.params[2].aux1.ToString(), "0");
    ASSERT_EQ(job.fields.size(), 2u);
    EXPECT_EQ(job.fields[0].key.ToString(), "pole1");
    EXPECT_EQ(job.fields[0].caption.ToString(), "Nazwa");
    EXPECT_EQ(job.fields[0].x, 10);
    EXPECT_EQ(job.fields[0].width, 200);
    EXPECT_EQ(job.fields[0].alignment, 1);
    EXPECT_EQ(job.fields[1].key.ToString(), "!podsumowanie");
    EXPECT_EQ(job.fields[1].summary.ToString(), "3");
    // And the copy has its own rows.
    EXPECT_EQ(copy.params[1].name.ToString(), "@inny");
    EXPECT_EQ(copy.fields.back().summary.ToString(), "4");
    EXPECT_EQ(copy.params[0].value.ToString(), "@tytul wartość");
}

}  // namespace
