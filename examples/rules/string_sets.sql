-- The string sets of the example's rule database.
INSERT INTO string_set_items VALUES('blocked_hosts', 'malware.example');
INSERT INTO string_set_items VALUES('blocked_hosts', 'phish.example');
-- Hosts of brands whose look-alikes inspect_page flags.
INSERT INTO string_set_items VALUES('brand_hosts', 'www.northbank.example');
INSERT INTO string_set_items VALUES('brand_hosts', 'www.paybuddy.example');
