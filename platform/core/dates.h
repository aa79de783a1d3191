#pragma once

#include <compare>
#include <cstdint>

// A day of the Gregorian calendar, years 1 to 9999, counted in whole days from
// 30 December 1899 (day 0), so that adding n moves the date n days on.
class TDate
{
public:
    constexpr TDate() = default;
    constexpr explicit TDate(std::int32_t jours) : jours_(jours) {}

    constexpr std::int32_t jours() const { return jours_; }

    constexpr TDate operator+(std::int32_t n) const { return TDate(jours_ + n); }
    constexpr TDate operator-(std::int32_t n) const { return TDate(jours_ - n); }
    constexpr std::int32_t operator-(TDate autre) const { return jours_ - autre.jours_; }
    constexpr auto operator<=>(const TDate &) const = default;

private:
    std::int32_t jours_ = 0;
};

struct DateDecodee
{
    int annee; // [1, 9999]
    int mois;  // [1, 12]
    int jour;  // [1, 31]
    auto operator<=>(const DateDecodee &) const = default;
};

inline constexpr int AnneeMin = 1;
inline constexpr int AnneeMax = 9999;

int JoursDansMois(int annee, int mois);
bool DateValide(int annee, int mois, int jour);

// Throws std::out_of_range for a day that does not exist in years 1..9999.
TDate EncodeDate(int annee, int mois, int jour);
DateDecodee DecodeDate(TDate date);

// 0 = Sunday, 1 = Monday ... 6 = Saturday.
int JourSemaine(TDate date);

// The day, held within years 1..9999: a clock past 31 December 9999 stops there instead of
// wrapping round, and one before 1 January 1 stops at that day. Throws std::out_of_range for
// a day that exists in no year (30 February).
TDate DateBornee(long long annee, int mois, int jour);

// Today's date in the local time zone of the system clock.
TDate Aujourdhui();
