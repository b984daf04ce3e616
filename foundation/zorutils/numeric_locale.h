#pragma once

/// For its lifetime the C runtime reads and writes numbers with "." as the decimal point.
/// The locale that it switches belongs to the whole process.
class CNumericLocale {
public:
    CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;
    ~CNumericLocale();

private:
    char savedName[256] = {};
    bool switched = false;
};
