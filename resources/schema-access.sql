-- The delivered database in the system's own (Access) column types, one statement per line.
-- tools/make_schema runs these lines through the mapping layer into a fresh database and writes
-- resources/schema.sql from it, so the delivered tables are exactly what the program itself
-- would create. Edit this file, then run: build/bin/make_schema resources/schema-access.sql resources/schema.sql
CREATE TABLE sell_user (id varchar(25) NOT NULL PRIMARY KEY, name varchar(10), xb varchar(2), nl varchar(5), zz varchar(50), dw varchar(40), gddh varchar(20), shouji varchar(20), shengri datetime, qtxx memo, jfcs long, scye currency, ye currency, khrq datetime, scfsrq datetime, bz byte, zjlx TEXT(25), zjhm TEXT(25), srlx char(4), valid datetime, changshengri datetime, dgy TEXT(25), bm varchar(40));
CREATE TABLE LSZ (lsh counter,rq  datetime NOT NULL,tsncode byte,user_id varchar(21) NOT NULL,user_name varchar(10) NOT NULL,user_dw varchar(40),user_bm varchar(40),fse  currency,ye currency,bz byte,jfsp varchar(40),dgy varchar(20),jfdhsp varchar(40),beiyong1 varchar(40),beiyong2 varchar(40),beiyong3 varchar(40)) ; 
CREATE INDEX idx_lsz_user_id ON LSZ (user_id, rq);
CREATE INDEX idx_lsz_rq ON LSZ (rq);
CREATE TABLE oper (id varchar(6) NOT NULL PRIMARY KEY, name varchar(10), passwd varchar(20), kkdate datetime, lev char(1), flag char(1), prems TEXT(25));
CREATE TABLE xtcs (name char(50), current_data datetime, jdbz char(1), hkbz byte, cardlen long);
-- dgy.id is a key the database fills in for a row inserted without a number; a number is stored once.
CREATE TABLE dgy (id long PRIMARY KEY, dgy varchar(20), frist smallint);
CREATE TABLE jfsp (id counter, jfsp varchar(40), frist smallint, jfspsl long);
CREATE TABLE jfdhsp (id counter, jfdhsp varchar(40), frist smallint, dhspsl long);
CREATE TABLE sell_zz (jtzz varchar(50));
CREATE TABLE sell_dw (dw varchar(40));
CREATE TABLE autopoints ( id int primary  key, class int, org currency, chang currency, weishu char(1), points char(1), frist int );
CREATE TABLE sms_code (code long, message varchar(100));
CREATE TABLE dgtj (dgy varchar(20), khs long, ffjfcs long, ffjfe currency, syjfcs long, syjfe currency);
CREATE TABLE sell_kmye (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, scye currency, bqfse currency, ye currency, rq datetime);
CREATE TABLE sell_js (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, scye currency, bqfse currency, ye currency, rq datetime);
CREATE TABLE sell_kmmxz (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, scye currency, bqfse currency, ye currency, rq datetime);
CREATE TABLE his_lsz (lsh long, rq datetime, tsncode byte, user_id varchar(21), user_name varchar(10), fse currency, ye currency, bz byte, jfsp varchar(40), dgy varchar(20), jfdhsp varchar(40), beiyong1 varchar(40), beiyong2 varchar(40), beiyong3 varchar(40));
CREATE TABLE sell_temp (id long, unitprice currency, sell_num decimal(10,1));
