#include "fuzzcorpus.h"

// The workbook reader's fuzz corpus (fuzz/fuzz_xlsx.cpp built in): the
// target aborts where a reading breaks a bound.
TEST(XlsxCorpus, EveryInputReadsAsInTheFuzzTarget)
{
    testsupport::replayFuzzCorpus(KESTRUNE_XLSX_CORPUS);
}
