#pragma once

#include "color/argb.h"
#include "color/core_palettes.h"
#include "color/palette.h"

namespace color {

// Every colour role of a user interface theme. Each "on" role is the colour for text and icons
// drawn over the role it names, with enough tone difference to stay legible.
struct Scheme {
  Argb primary;
  Argb onPrimary;
  Argb primaryContainer;
  Argb onPrimaryContainer;
  Argb secondary;
  Argb onSecondary;
  Argb secondaryContainer;
  Argb onSecondaryContainer;
  Argb tertiary;
  Argb onTertiary;
  Argb tertiaryContainer;
  Argb onTertiaryContainer;
  Argb error;
  Argb onError;
  Argb errorContainer;
  Argb onErrorContainer;
  Argb background;
  Argb onBackground;
  Argb surface;
  Argb onSurface;
  Argb surfaceVariant;
  Argb onSurfaceVariant;
  Argb outline;
  Argb outlineVariant;
  Argb shadow;
  Argb scrim;
  Argb inverseSurface;
  Argb inverseOnSurface;
  Argb inversePrimary;
};

// The light theme grown from one seed colour (its alpha is ignored). A constant expression for a
// constant seed, so a program's own theme costs it no code.
constexpr Scheme lightScheme(Argb seed) {
  const CorePalettes palettes = corePalettesFromSeed(seed);
  const TonalPalette& primary = palettes.primary;
  const TonalPalette& secondary = palettes.secondary;
  const TonalPalette& tertiary = palettes.tertiary;
  const TonalPalette& error = palettes.error;
  const TonalPalette& neutral = palettes.neutral;
  const TonalPalette& neutralVariant = palettes.neutralVariant;

  // Tones of the light theme: accents at 40 on white-ish surfaces at 99, containers at 90 with
  // their content at 10, so every pairing keeps a wide tone gap for contrast.
  return {.primary = primary.tone(40),
          .onPrimary = primary.tone(100),
          .primaryContainer = primary.tone(90),
          .onPrimaryContainer = primary.tone(10),
          .secondary = secondary.tone(40),
          .onSecondary = secondary.tone(100),
          .secondaryContainer = secondary.tone(90),
          .onSecondaryContainer = secondary.tone(10),
          .tertiary = tertiary.tone(40),
          .onTertiary = tertiary.tone(100),
          .tertiaryContainer = tertiary.tone(90),
          .onTertiaryContainer = tertiary.tone(10),
          .error = error.tone(40),
          .onError = error.tone(100),
          .errorContainer = error.tone(90),
          .onErrorContainer = error.tone(10),
          .background = neutral.tone(99),
          .onBackground = neutral.tone(10),
          .surface = neutral.tone(99),
          .onSurface = neutral.tone(10),
          .surfaceVariant = neutralVariant.tone(90),
          .onSurfaceVariant = neutralVariant.tone(30),
          .outline = neutralVariant.tone(50),
          .outlineVariant = neutralVariant.tone(80),
          .shadow = neutral.tone(0),
          .scrim = neutral.tone(0),
          .inverseSurface = neutral.tone(20),
          .inverseOnSurface = neutral.tone(95),
          .inversePrimary = primary.tone(80)};
}

}  // namespace color
