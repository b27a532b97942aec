/*
 * Checks color::lightScheme against a table of expected colours twice for each seed: once as a
 * constant worked out during compilation and once as an ordinary call while the test runs. The
 * helper compiled() ties a seed to its compile-time scheme and its expected one, and kRoles lets a
 * single loop visit the members of a Scheme by name. A difference in one of the two results alone
 * points to the way it was evaluated, while the same difference in both points to the colour maths
 * or the table.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "color/argb.h"
#include "color/scheme.h"

// Themes worked out by the compiler, as the program's own is, against the colours the library
// gave when it still ran on <cmath> at run time.
namespace {

using color::Argb;
using color::Scheme;

// A variable template makes every seed's scheme its own constant expression, each within the
// compiler's evaluation limits on its own.
template <Argb kSeed>
constexpr Scheme kCompiledScheme = color::lightScheme(kSeed);

// One row of the table. It is the same type whatever the seed, which lets std::array deduce both
// its element type and its length from the rows.
struct Case {
  // Kept beside the results so that the loop can pass it to lightScheme again as an ordinary
  // value.
  Argb seed;
  // Copied from the constant for this seed, so reading it does no colour maths while the test
  // runs.
  Scheme compiled;
  // Literal colours, given by position in the order of Scheme's members. Inserting or moving a
  // member there means changing every row here too.
  Scheme expected;
};

// The seed is a template argument because a function parameter is not a constant expression and
// could not select a kCompiledScheme. The expected colours take no part in that choice, so they
// are an ordinary parameter.
template <Argb kSeed>
constexpr Case compiled(const Scheme& expected) {
  // kCompiledScheme is a constexpr variable, so its value is fixed during compilation even where
  // this function itself is called at run time. A seed whose scheme could not be evaluated as a
  // constant would stop the build instead of failing the test.
  return {kSeed, kCompiledScheme<kSeed>, expected};
}

// Pairs a printable name with a pointer to the member it names, as the language has no way to loop
// over the members of a struct. A role is compared only if it is listed here, so a new member of
// Scheme needs an entry as well as a colour in each row.
constexpr std::pair<const char*, Argb Scheme::*> kRoles[] = {
    {"primary", &Scheme::primary},
    {"onPrimary", &Scheme::onPrimary},
    {"primaryContainer", &Scheme::primaryContainer},
    {"onPrimaryContainer", &Scheme::onPrimaryContainer},
    {"secondary", &Scheme::secondary},
    {"onSecondary", &Scheme::onSecondary},
    {"secondaryContainer", &Scheme::secondaryContainer},
    {"onSecondaryContainer", &Scheme::onSecondaryContainer},
    {"tertiary", &Scheme::tertiary},
    {"onTertiary", &Scheme::onTertiary},
    {"tertiaryContainer", &Scheme::tertiaryContainer},
    {"onTertiaryContainer", &Scheme::onTertiaryContainer},
    {"error", &Scheme::error},
    {"onError", &Scheme::onError},
    {"errorContainer", &Scheme::errorContainer},
    {"onErrorContainer", &Scheme::onErrorContainer},
    {"background", &Scheme::background},
    {"onBackground", &Scheme::onBackground},
    {"surface", &Scheme::surface},
    {"onSurface", &Scheme::onSurface},
    {"surfaceVariant", &Scheme::surfaceVariant},
    {"onSurfaceVariant", &Scheme::onSurfaceVariant},
    {"outline", &Scheme::outline},
    {"outlineVariant", &Scheme::outlineVariant},
    {"shadow", &Scheme::shadow},
    {"scrim", &Scheme::scrim},
    {"inverseSurface", &Scheme::inverseSurface},
    {"inverseOnSurface", &Scheme::inverseOnSurface},
    {"inversePrimary", &Scheme::inversePrimary}};

// Ten seeds with 29 roles, each compared twice, make 580 comparisons. The seed need not come back
// as the primary colour: 0xFF673AB7 gives 0xFF6F43C0. Some roles don't vary with the seed in this
// table: the four error roles have the same values in all ten rows, and shadow and scrim are black
// throughout.
TEST(ColorScheme, CompiledSchemesKeepEveryRoleOfEverySeed) {
  // The program's own seed, the primaries and secondaries of sRGB, a dull seed whose primary
  // chroma is raised, and black (no hue at all) and white.
  const std::array kCases = {
      compiled<0xFF673AB7>({0xFF6F43C0, 0xFFFFFFFF, 0xFFEBDDFF, 0xFF250059, 0xFF635B70, 0xFFFFFFFF,
                            0xFFE9DEF8, 0xFF1F182B, 0xFF7E525D, 0xFFFFFFFF, 0xFFFFD9E1, 0xFF31101B,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFFFBFF, 0xFF1D1B1E,
                            0xFFFFFBFF, 0xFF1D1B1E, 0xFFE7E0EB, 0xFF49454E, 0xFF7A757F, 0xFFCBC4CF,
                            0xFF000000, 0xFF000000, 0xFF323033, 0xFFF5EFF4, 0xFFD3BBFF}),
      compiled<0xFF6750A4>({0xFF6750A4, 0xFFFFFFFF, 0xFFE9DDFF, 0xFF22005D, 0xFF625B71, 0xFFFFFFFF,
                            0xFFE8DEF8, 0xFF1E192B, 0xFF7E5260, 0xFFFFFFFF, 0xFFFFD9E3, 0xFF31101D,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFFFBFF, 0xFF1C1B1E,
                            0xFFFFFBFF, 0xFF1C1B1E, 0xFFE7E0EB, 0xFF49454E, 0xFF7A757F, 0xFFCAC4CF,
                            0xFF000000, 0xFF000000, 0xFF313033, 0xFFF4EFF4, 0xFFCFBCFF}),
      compiled<0xFF0000FF>({0xFF343DFF, 0xFFFFFFFF, 0xFFE0E0FF, 0xFF00006E, 0xFF5C5D72, 0xFFFFFFFF,
                            0xFFE1E0F9, 0xFF191A2C, 0xFF78536B, 0xFFFFFFFF, 0xFFFFD8EE, 0xFF2E1126,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFFFBFF, 0xFF1B1B1F,
                            0xFFFFFBFF, 0xFF1B1B1F, 0xFFE4E1EC, 0xFF46464F, 0xFF777680, 0xFFC7C5D0,
                            0xFF000000, 0xFF000000, 0xFF303034, 0xFFF3EFF4, 0xFFBEC2FF}),
      compiled<0xFFFF0000>({0xFFC00100, 0xFFFFFFFF, 0xFFFFDAD4, 0xFF410000, 0xFF775651, 0xFFFFFFFF,
                            0xFFFFDAD4, 0xFF2C1512, 0xFF705C2E, 0xFFFFFFFF, 0xFFFBDFA6, 0xFF251A00,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFFFBFF, 0xFF201A19,
                            0xFFFFFBFF, 0xFF201A19, 0xFFF5DDDA, 0xFF534341, 0xFF857370, 0xFFD8C2BE,
                            0xFF000000, 0xFF000000, 0xFF362F2E, 0xFFFBEEEC, 0xFFFFB4A8}),
      compiled<0xFF00FF00>({0xFF026E00, 0xFFFFFFFF, 0xFF77FF61, 0xFF002200, 0xFF54634D, 0xFFFFFFFF,
                            0xFFD7E8CD, 0xFF121F0E, 0xFF386568, 0xFFFFFFFF, 0xFFBCEBEE, 0xFF002022,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFCFDF6, 0xFF1A1C18,
                            0xFFFCFDF6, 0xFF1A1C18, 0xFFDFE4D7, 0xFF43483F, 0xFF73796E, 0xFFC3C8BC,
                            0xFF000000, 0xFF000000, 0xFF2F312D, 0xFFF1F1EB, 0xFF02E600}),
      compiled<0xFFFFFF00>({0xFF626200, 0xFFFFFFFF, 0xFFEAEA00, 0xFF1D1D00, 0xFF606043, 0xFFFFFFFF,
                            0xFFE7E4BF, 0xFF1D1D06, 0xFF3D6657, 0xFFFFFFFF, 0xFFBFECD8, 0xFF002117,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFFFBFF, 0xFF1C1C17,
                            0xFFFFFBFF, 0xFF1C1C17, 0xFFE6E3D1, 0xFF48473A, 0xFF797869, 0xFFCAC7B6,
                            0xFF000000, 0xFF000000, 0xFF31312B, 0xFFF4F0E8, 0xFFCDCD00}),
      compiled<0xFF00C8C8>({0xFF006A6A, 0xFFFFFFFF, 0xFF5FF8F8, 0xFF002020, 0xFF4A6363, 0xFFFFFFFF,
                            0xFFCCE8E7, 0xFF051F1F, 0xFF4B607C, 0xFFFFFFFF, 0xFFD3E4FF, 0xFF041C35,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFAFDFC, 0xFF191C1C,
                            0xFFFAFDFC, 0xFF191C1C, 0xFFDAE5E4, 0xFF3F4948, 0xFF6F7979, 0xFFBEC9C8,
                            0xFF000000, 0xFF000000, 0xFF2D3131, 0xFFEFF1F0, 0xFF37DBDB}),
      compiled<0xFF7A7580>({0xFF694FA3, 0xFFFFFFFF, 0xFFEADDFF, 0xFF24005B, 0xFF625B70, 0xFFFFFFFF,
                            0xFFE9DEF8, 0xFF1E192B, 0xFF7E525F, 0xFFFFFFFF, 0xFFFFD9E2, 0xFF31101C,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFFFBFF, 0xFF1C1B1E,
                            0xFFFFFBFF, 0xFF1C1B1E, 0xFFE7E0EB, 0xFF49454E, 0xFF7A757F, 0xFFCAC4CF,
                            0xFF000000, 0xFF000000, 0xFF323033, 0xFFF5EFF4, 0xFFD1BCFF}),
      compiled<0xFF000000>({0xFF984061, 0xFFFFFFFF, 0xFFFFD9E2, 0xFF3E001D, 0xFF74565F, 0xFFFFFFFF,
                            0xFFFFD9E2, 0xFF2B151C, 0xFF7C5635, 0xFFFFFFFF, 0xFFFFDCC1, 0xFF2E1500,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFFFBFF, 0xFF201A1B,
                            0xFFFFFBFF, 0xFF201A1B, 0xFFF2DDE1, 0xFF514347, 0xFF837377, 0xFFD5C2C6,
                            0xFF000000, 0xFF000000, 0xFF352F30, 0xFFFAEEEF, 0xFFFFB1C8}),
      compiled<0xFFFFFFFF>({0xFF006874, 0xFFFFFFFF, 0xFF97F0FF, 0xFF001F24, 0xFF4A6267, 0xFFFFFFFF,
                            0xFFCDE7EC, 0xFF051F23, 0xFF525E7D, 0xFFFFFFFF, 0xFFDAE2FF, 0xFF0E1B37,
                            0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF410002, 0xFFFAFDFD, 0xFF191C1D,
                            0xFFFAFDFD, 0xFF191C1D, 0xFFDBE4E6, 0xFF3F484A, 0xFF6F797A, 0xFFBFC8CA,
                            0xFF000000, 0xFF000000, 0xFF2E3132, 0xFFEFF1F1, 0xFF4FD8EB}),
  };
  for (const Case& c : kCases) {
    // The seed is read from the row and the result is not constexpr, so this is an ordinary call,
    // made once for each seed before its roles are compared.
    const Scheme atRunTime = color::lightScheme(c.seed);
    // `role` is a pointer to a member, so `.*role` picks the same colour out of whichever Scheme
    // stands before it.
    for (const auto& [name, role] : kRoles) {
      // EXPECT rather than ASSERT, so one wrong role doesn't hide the others. The seed is printed
      // in hexadecimal to match how it is written in the table.
      EXPECT_EQ(c.compiled.*role, c.expected.*role)
          << "seed " << std::hex << c.seed << " role " << name << " (compiled)";
      // Compared with the expected colour and not with the compiled one, so each failure message
      // stands by itself and names the evaluation that went wrong.
      EXPECT_EQ(atRunTime.*role, c.expected.*role)
          << "seed " << std::hex << c.seed << " role " << name << " (at run time)";
    }
  }
}

}  // namespace
