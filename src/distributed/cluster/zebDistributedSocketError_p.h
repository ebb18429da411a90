/*
 * Maps a socket error code to a fixed English text through one switch, or to null when the code
 * has no entry. The function is inline so that several source files can include it without
 * duplicate definitions. The strings are literals, so callers may keep the pointer and must not
 * free it.
 */
#pragma once

#include <QAbstractSocket>

// The one text per socket error that the controller and the slave log, so
// both ends of the cluster wire report a failure in the same words.
inline const char *zebDistributedSocketErrorText(QAbstractSocket::SocketError error)
{
    // The cast lets the labels be plain numbers, which follow the values of
    // QAbstractSocket::SocketError; -1 is its unknown error. A text therefore has to stay with its
    // number, whatever order the cases are in.
    switch (static_cast<int>(error)) {
    case -1: return "An unidentified error occurred.";
    case 0: return "The connection was refused by the peer (or timed out).";
    // Qt also raises this code when the peer closes in the normal way, so the text can appear in
    // the log after an orderly shutdown by the other end.
    case 1: return "The remote host closed the connection. Note that the slave socket (i.e., this socket) will be closed after the remote close notification has been sent.";
    case 2: return "The host address was not found.";
    case 3: return "The socket operation failed because the application lacked the required privileges.";
    case 4: return "The local system ran out of resources (e.g., too many sockets).";
    case 5: return "The socket operation timed out.";
    case 6: return "The datagram was larger than the operating system's limit (which can be as low as 8192 bytes).";
    case 7: return "An error occurred with the network (e.g., the network cable was accidentally plugged out).";
    case 8: return "The address specified to QUdpSocket::bind() is already in use and was set to be exclusive.";
    case 9: return "The address specified to QUdpSocket::bind() does not belong to the host.";
    case 10: return "The requested socket operation is not supported by the local operating system (e.g., lack of IPv6 support).";
    case 11: return "Used by QAbstractSocketEngine only, The last operation attempted has not finished yet (still in progress in the background).";
    case 12: return "The socket is using a proxy, and the proxy requires authentication.";
    case 13: return "The SSL/TLS handshake failed, so the connection was closed (only used in QSslSocket)";
    case 14: return "Could not contact the proxy server because the connection to that server was denied";
    case 15: return "The connection to the proxy server was closed unexpectedly (before the connection to the final peer was established)";
    case 16: return "The connection to the proxy server timed out or the proxy server stopped responding in the authentication phase.";
    case 17: return "The proxy address set with setProxy() (or the application proxy) was not found.";
    case 18: return "The connection negotiation with the proxy server because the response from the proxy server could not be understood.";
    // Codes from 19 up, such as Qt's OperationError, end here. Callers must test for null before
    // they stream the result, as zebDistributedSlave::error() does.
    default: return nullptr;
    }
}
