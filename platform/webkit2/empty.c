/* Filled in as the WebKit2 functions the bindings call are added. */
