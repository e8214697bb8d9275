-- The rows of the delivered database (plain SQLite SQL, run after schema.sql).

-- System parameters: exactly one row. No business date yet, so the first login opens the main
-- window directly and it stores today; birthdays are listed 3 days ahead; typed card entry until
-- a reader is set up; card numbers have 6 characters.
INSERT INTO xtcs (name, current_data, jdbz, hkbz, cardlen) VALUES ('会员', NULL, '3', 1, 6);

-- The default operator that the login window's hint names: an administrator, active, with the
-- permission string the operator editor writes for that level.
INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems)
VALUES ('9999', '系统管理员', '407362', '2008-01-01 00:00:00', '9', '0', '11111111');

-- Pick lists start with their placeholder "无", pre-selected.
INSERT INTO dgy (id, dgy, frist) VALUES (1, '无', 1);
INSERT INTO jfsp (jfsp, frist) VALUES ('无', 1);
INSERT INTO jfdhsp (jfdhsp, frist) VALUES ('无', 1);
INSERT INTO sell_zz (jtzz) VALUES ('无');
INSERT INTO sell_dw (dw) VALUES ('无');

-- The three accounts of the day-end settlement.
INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye, rq) VALUES ('101', '积分使用', 0, 0, 0, 0, 0, NULL);
INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye, rq) VALUES ('102', '积分余额', 0, 0, 0, 0, 0, NULL);
INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye, rq) VALUES ('200', '积分发放', 0, 0, 0, 0, 0, NULL);

-- Texts of the codes an SMS gateway answers with (sms/gateway_client.h; codes above 10000 are
-- the client's own and get a fixed text in the program).
INSERT INTO sms_code (code, message) VALUES (1, '用户名或密码错误');
INSERT INTO sms_code (code, message) VALUES (2, '账户余额不足');
INSERT INTO sms_code (code, message) VALUES (3, '账户已被停用');
INSERT INTO sms_code (code, message) VALUES (4, '短信内容为空或过长');
INSERT INTO sms_code (code, message) VALUES (5, '短信内容含有禁止发送的词语');
INSERT INTO sms_code (code, message) VALUES (6, '手机号码为空或格式错误');
INSERT INTO sms_code (code, message) VALUES (7, '手机号码个数超过限制');
INSERT INTO sms_code (code, message) VALUES (8, '定时发送时间格式错误');
INSERT INTO sms_code (code, message) VALUES (10, '服务器忙，请稍后再试');
