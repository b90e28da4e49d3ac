/* The WebKit2 objects shared by the UI and the web-content side. */
#ifndef WKShared_h
#define WKShared_h

#include <WebKit2/WKArray.h>
#include <WebKit2/WKBase.h>
#include <WebKit2/WKError.h>
#include <WebKit2/WKNumber.h>
#include <WebKit2/WKString.h>
#include <WebKit2/WKURL.h>
#include <WebKit2/WKURLRequest.h>
#include <WebKit2/WKURLResponse.h>

#endif
