#pragma once

#include "color/argb.h"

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

// The light theme grown from one seed colour (its alpha is ignored).
Scheme lightScheme(Argb seed);

}  // namespace color
