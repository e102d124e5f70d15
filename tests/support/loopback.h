#pragma once
// Loopback sockets for the test servers and the peers they imitate.

namespace testsupport {

// A connection to `port` on loopback: its socket, or -1 when nothing takes it.
int connectLoopback(int port);

// Whether something on loopback takes a connection on `port` now.
bool acceptsConnections(int port);

// A socket bound to 127.0.0.1 on a port the system chose, not listening;
// `port` gets the port. Throws when the system has none to give.
int boundLoopbackSocket(int &port);

// A loopback port free at this moment (its socket is closed again), for a
// server of another process that binds it a little later.
int freeLoopbackPort();

} // namespace testsupport
