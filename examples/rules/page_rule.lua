-- The example host's page rule. The chunk returns the rule function; the host calls it for a page
-- that has loaded, with
--   page      the WKBundlePage,
--   request   the WKURLRequest of the page's main resource,
--   message   the SoupMessage of the same request,
--   rules     the rule database (string set "brand_hosts": hosts of brands worth imitating),
--   listed    the host's Safe Browsing verdict (1 listed, 0 not) and
--   listName  the list that holds the URL ("OK" when none does).
-- It decides "block" (listed: loading stops), "allow", or "suspect" (a host a few edits away from a
-- brand host, on a page with form controls: the host asks the anti-phishing check). Either way it
-- marks the message and a copy of the request with the decision and appends a device-log record:
-- inspect_page;<decision>;<host>;<list, or the brand host within reach>;<edit distance>;<ms spent>.
-- It returns a table: decision, reason, host (in ASCII form), title and request (the marked copy).

local LOOK_ALIKE_DISTANCE = 2  -- at most this many edits away from a brand host

local S = JSString.createWithUTF8CString

-- The value of a property of a script object, or nil.
local function property(ctx, object, name)
    return JSObject.getProperty(ctx, object, S(name))
end

-- document.title in the frame's script context, "" when there is none.
local function documentTitle(frame)
    local ctx = frame:getJavaScriptContext()
    if not ctx then
        return ""
    end
    local document = property(ctx, ctx:getGlobalObject(), "document")
    if not document or not JSValue.isObject(ctx, document) then
        return ""
    end
    local title = property(ctx, JSValue.toObject(ctx, document), "title")
    if not title or not JSValue.isString(ctx, title) then
        return ""
    end
    local text = JSValue.toStringCopy(ctx, title)
    -- The conversion hands back the text with its terminating zero byte.
    return text:getUTF8CString(text:getMaximumUTF8CStringSize()):sub(1, -2)
end

-- The brand host nearest to `host` and its edit distance ("" and math.huge without brands).
local function nearestBrand(rules, host)
    local brand, distance = "", math.huge
    for _, candidate in ipairs(rules:loadStringSet("brand_hosts")) do
        local d = AntiPhishingSolution.levenshteinDistance(host, candidate)
        if d < distance then
            brand, distance = candidate, d
        end
    end
    return brand, distance
end

return function(page, request, message, rules, listed, listName)
    local started = getTimePoint()
    local frame = page:getMainFrame()
    local url = frame:copyURL() or ""
    local uri = SoupURI.new(url)
    local host = uri and uri:getHost() or ""
    local ascii = Hostname.toAscii(host)
    local title = documentTitle(frame)
    local brand, distance = nearestBrand(rules, ascii)

    local decision, reason
    if listed == 1 then
        page:stopLoading()
        decision, reason = "block", "listed in " .. listName
    elseif distance == 0 then
        decision, reason = "allow", "brand host"
    elseif distance <= LOOK_ALIKE_DISTANCE and frame:containsAnyFormControls() then
        decision = "suspect"
        reason = string.format("%s is %d edit(s) from %s and the page has form controls", ascii, distance, brand)
    elseif distance <= LOOK_ALIKE_DISTANCE then
        decision, reason = "allow", "resembles " .. brand .. " but has no form controls"
    else
        decision, reason = "allow", "not listed, no look-alike of a brand host"
    end
    if distance > LOOK_ALIKE_DISTANCE then
        brand = ""
    end

    message:getRequestHeaders():replace("X-TAV-Decision", decision)
    local marked = request:copyAndSetHeader("X-TAV-Decision", decision)
    writeToLog("inspect_page", decision, ascii, listed == 1 and listName or brand,
               distance == math.huge and -1 or distance, getDiffTime(getTimePoint(), started))

    return { decision = decision, reason = reason, host = ascii, title = title, request = marked }
end
