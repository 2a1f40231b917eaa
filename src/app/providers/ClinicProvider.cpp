#include "ClinicProvider.h"

ClinicProvider::ClinicProvider(PluginRegistry *plugins_, QObject *parent) : QObject(parent), plugins(plugins_) {}

ClinicProvider::~ClinicProvider() { dispose(); }

void ClinicProvider::dispose() {}
