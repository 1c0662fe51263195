// A plug-in file of two services, loaded by the tests of the module helpers
// the way a plug-in's own code loads its file.
extern "C" {

__attribute__((visibility("default"))) const char* const* GetServiceList() {
  static const char* const services[] = {"0F572AB2-72DA-11D6-B3C3-008048B74763",
                                         "1A2B3C4D-0000-1111-2222-333344445555", nullptr};
  return services;
}
}
