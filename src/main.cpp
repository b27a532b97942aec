#include "host/app_host.h"
#include "my_app.h"

int main() {
  // The host binding comes up first; then the constant root runs until its window closes.
  return host::runApplication(MyApp{}.build());
}
