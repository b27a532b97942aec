#pragma once

#include "ui/shell.h"

// The application's root: a constant description of the shell around the home page.
class MyApp {
 public:
  ui::Shell build() const;
};
