#include "size_config.h"

#include <stdexcept>
#include <string>

#include "ui/values/fail.h"

std::optional<double> SizeConfig::screenWidth_;
std::optional<double> SizeConfig::topInset_;
std::optional<double> SizeConfig::screenFullHeight_;
std::optional<double> SizeConfig::screenHeight_;

namespace {

double read(const std::optional<double>& value, const char* name) {
  if (!value) {
    ui::failWith([name] {
      return std::logic_error(std::string("SizeConfig.") + name + " read before init");
    });
  }
  return *value;
}

}  // namespace

SizeConfig SizeConfig::init(ui::Context& context) {
  const ui::Metrics& metrics = context.metrics();
  screenWidth_ = metrics.size.width;
  topInset_ = metrics.topInset;
  screenFullHeight_ = metrics.size.height;
  // Uses the two values just stored, so it must come after them: a height of 800 with an inset of
  // 24 gives 776.
  screenHeight_ = *screenFullHeight_ - *topInset_;
  return SizeConfig();
}

double SizeConfig::screenWidth() {
  return read(screenWidth_, "screenWidth");
}
double SizeConfig::topInset() {
  return read(topInset_, "topInset");
}
double SizeConfig::screenFullHeight() {
  return read(screenFullHeight_, "screenFullHeight");
}
double SizeConfig::screenHeight() {
  return read(screenHeight_, "screenHeight");
}

void SizeConfig::clear() {
  screenWidth_.reset();
  topInset_.reset();
  screenFullHeight_.reset();
  screenHeight_.reset();
}
