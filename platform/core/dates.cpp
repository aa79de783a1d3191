/*
 * Converts between TDate day counts and Gregorian year, month and day through std::chrono's
 * sys_days, which counts from 1 January 1970. Every conversion goes through VersSysDays or
 * DepuisSysDays, which shift by the fixed origin so that TDate 0 is 30 December 1899. EncodeDate
 * checks with DateValide before building a date, and Aujourdhui passes the local calendar day
 * through DateBornee.
 */
#include "dates.h"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>

namespace
{
using namespace std::chrono;

constexpr sys_days Origine = sys_days{year{1899} / December / 30};

constexpr sys_days VersSysDays(TDate date) { return Origine + days{date.jours()}; }

constexpr TDate DepuisSysDays(sys_days jour)
{
    return TDate(static_cast<std::int32_t>((jour - Origine).count()));
}

// Checks the offset at compile time: 1 January 1970 is sys_days zero and must come out as TDate
// 25569.
static_assert(DepuisSysDays(sys_days{year{1970} / January / 1}).jours() == 25569);
} // namespace

int JoursDansMois(int annee, int mois)
{
    const year_month_day_last dernier{year{annee},
                                      month_day_last{month{static_cast<unsigned>(mois)}}};
    return static_cast<int>(static_cast<unsigned>(dernier.day()));
}

bool DateValide(int annee, int mois, int jour)
{
    // Bounds come first, so a negative month or day never reaches the unsigned casts; ok() then
    // rejects a day past the month's end, such as 29 February 2023.
    if (annee < AnneeMin || annee > AnneeMax || mois < 1 || mois > 12 || jour < 1 || jour > 31)
        return false;
    return year_month_day{year{annee}, month{static_cast<unsigned>(mois)},
                          day{static_cast<unsigned>(jour)}}
        .ok();
}

TDate EncodeDate(int annee, int mois, int jour)
{
    if (!DateValide(annee, mois, jour))
        throw std::out_of_range("date inexistante : " + std::to_string(annee) + '-'
                                + std::to_string(mois) + '-' + std::to_string(jour));
    return DepuisSysDays(sys_days{year{annee} / mois / jour});
}

DateDecodee DecodeDate(TDate date)
{
    const year_month_day ymd{VersSysDays(date)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int JourSemaine(TDate date)
{
    // c_encoding numbers Sunday 0 to Saturday 6, the numbering the header promises.
    return static_cast<int>(weekday{VersSysDays(date)}.c_encoding());
}

TDate DateBornee(long long annee, int mois, int jour)
{
    // An out-of-range year ignores mois and jour, so year 10000 with month 13 still gives 31
    // December 9999 instead of throwing.
    if (annee > AnneeMax)
        return EncodeDate(AnneeMax, 12, 31);
    if (annee < AnneeMin)
        return EncodeDate(AnneeMin, 1, 1);
    return EncodeDate(static_cast<int>(annee), mois, jour);
}

TDate Aujourdhui()
{
    // gcc 12 has no chrono::current_zone, so the local calendar day comes from the C library.
    const std::time_t maintenant = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    localtime_r(&maintenant, &local);
    // tm_year counts from 1900 and tm_mon from 0; the sum is taken in long long.
    return DateBornee(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday);
}
